#include "report/node_table.h"

#include <algorithm>

#include "base/bytes.h"
#include "stats/day_totals.h"

namespace quorvelt {

void NodeTable::Add(const NodeDay& day) { AddNight(std::span<const NodeDay>(&day, 1)); }

void NodeTable::AddNight(std::span<const NodeDay> days) {
  if (days.empty()) return;
  // In date order: when the first and the last are in the range, every
  // day between is (a night's days share one date), so none is asked.
  const bool all_held =
      range_.Holds(days.front().day.number) && range_.Holds(days.back().day.number);
  // In node order: the last is the highest.
  const size_t highest = static_cast<size_t>(days.back().node);
  if (highest >= rows_.size()) {
    rows_.resize(highest + 1);
    seen_.resize(highest + 1, 0);
  }
  // Held apart from the vectors, which the rows' stores could alias.
  NodeRow* const rows = rows_.data();
  char* const seen = seen_.data();
  auto add = [rows, seen, this](const NodeDay& day) {
    const size_t n = static_cast<size_t>(day.node);
    NodeRow& row = rows[n];
    if (!seen[n]) {
      seen[n] = 1;
      row.node = day.node;
    }
    if (!day.first) Count(row, day);
  };
  if (all_held) {
    for (const NodeDay& day : days) add(day);
  } else {
    for (const NodeDay& day : days) {
      if (range_.Holds(day.day.number)) add(day);
    }
  }
}

inline void NodeTable::Count(NodeRow& row, const NodeDay& day) {
  row.activity.calls += day.activity.calls;
  row.activity.messages += day.activity.messages;
  row.activity.downloads += day.activity.downloads;
  row.activity.uploads += day.activity.uploads;
  row.days += day.span_days;
  if (!row.busy || BusierThan(day, row.busiest, 0)) {
    row.busy = true;
    row.busiest = day;
  }
}

std::vector<NodeRow> NodeTable::Rows() const {
  std::vector<NodeRow> out;
  for (size_t n = 0; n < rows_.size(); ++n) {
    if (seen_[n]) out.push_back(rows_[n]);
  }
  return out;
}

double NodeTable::CallShare(const NodeRow& row) const {
  if (rows_.empty() || !seen_[0] || rows_[0].activity.calls <= 0) return -1.0;
  return static_cast<double>(row.activity.calls) / static_cast<double>(rows_[0].activity.calls);
}

bool NodeTally::Night(DayStamp stamp) {
  if (!(stamp_known_ && stamp_valid_ && stamp == stamp_ + 1 &&
        NextNightInMonth(stamp_, stamp_day_, &stamp_day_))) {
    stamp_valid_ = CivilDayOfStamp(stamp, &stamp_day_);
  }
  stamp_ = stamp;
  stamp_known_ = true;
  if (!stamp_valid_) return false;
  frontier_ = std::max(frontier_, stamp_day_.number);
  return stamp_day_.number == frontier_;
}

void NodeTally::Grow(size_t node) {
  held_.resize(node + 1);
  table_.rows_.resize(node + 1);
  table_.seen_.resize(node + 1, 0);
}

namespace {

// As the reducer reduces a counter: one lower than before was reset, and
// its new value is the day's activity.
inline int64_t Activity(int32_t now, int32_t before) {
  return now < before ? now : static_cast<int64_t>(now) - before;
}

}  // namespace

void NodeTally::AddRecords(const char* records, int32_t count) {
  const char* const end = records + static_cast<size_t>(count) * DayTotals::kSize;
  // Held in locals: the stores below could alias the members otherwise.
  DayStamp night = stamp_;
  bool known = stamp_known_;
  bool usable = known && stamp_valid_ && stamp_day_.number == frontier_;
  DayNumber number = frontier_;
  Held* held = held_.data();
  size_t nodes = held_.size();
  for (const char* r = records; r < end; r += DayTotals::kSize) {
    const DayStamp stamp = GetLe16(r + 2);
    if (!known || stamp != night) {
      usable = Night(stamp);
      night = stamp;
      known = true;
      number = frontier_;
    }
    if (!usable) continue;
    const size_t node = static_cast<uint16_t>(GetLe16(r));
    if (node >= nodes) [[unlikely]] {
      Grow(node);
      held = held_.data();
      nodes = held_.size();
    }
    Held& h = held[node];
    // An entry of an earlier night is counted once the node's next comes; a
    // later one of the same night takes its place.
    if (h.waiting_night != number) {
      if (h.has_waiting) Count(node, h);
      h.waiting_night = number;
      h.has_waiting = true;
    }
    h.waiting = {GetLe32(r + 4), GetLe32(r + 8), GetLe32(r + 12), GetLe32(r + 16)};
  }
}

void NodeTally::Finish() {
  for (size_t node = 0; node < held_.size(); ++node) {
    Held& h = held_[node];
    if (h.has_waiting) Count(node, h);
    h.has_waiting = false;
  }
}

inline void NodeTally::Count(size_t node, Held& h) {
  const DayNumber night = h.waiting_night;
  if (table_.range_.Holds(night)) {
    NodeRow& row = table_.rows_[node];
    if (!table_.seen_[node]) {
      table_.seen_[node] = 1;
      row.node = static_cast<int>(node);
    }
    if (h.has_previous) {  // a node's first day has no activity
      const int64_t span = night - h.previous_night;
      const int64_t calls = Activity(h.waiting[1], h.previous[1]);
      row.activity.calls += calls;
      row.activity.messages += Activity(h.waiting[0], h.previous[0]);
      row.activity.downloads += Activity(h.waiting[3], h.previous[3]);
      row.activity.uploads += Activity(h.waiting[2], h.previous[2]);
      row.days += span;
      // BusierThan by calls: the earlier day kept on a tie.
      if (!row.busy || calls * row.busiest.span_days > row.busiest.activity.calls * span)
          [[unlikely]] {
        Busiest(row, node, h, span);
      }
    }
  }
  h.previous = h.waiting;
  h.previous_night = night;
  h.has_previous = true;
}

void NodeTally::Busiest(NodeRow& row, size_t node, const Held& h, int64_t span) {
  const Stored& now = h.waiting;
  const Stored& before = h.previous;
  row.busy = true;
  row.busiest = {
      .day = CivilDayOfNumber(h.waiting_night),
      .node = static_cast<int>(node),
      .totals = {.calls = now[1], .messages = now[0], .downloads = now[3], .uploads = now[2]},
      .first = false,
      .activity = {.calls = Activity(now[1], before[1]),
                   .messages = Activity(now[0], before[0]),
                   .downloads = Activity(now[3], before[3]),
                   .uploads = Activity(now[2], before[2])},
      .span_days = span,
      .reset =
          now[0] < before[0] || now[1] < before[1] || now[2] < before[2] || now[3] < before[3]};
}

}  // namespace quorvelt
