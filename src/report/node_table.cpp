#include "report/node_table.h"

#include <algorithm>
#include <cstring>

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

void NodeTally::Grow(size_t node) { held_.resize(node + 1); }

namespace {

// A node's day as the reducer makes it, from its entry and the one before
// (none for the node's first), each as the file lays out its counters.
NodeDay DayFrom(const CivilDay& day, int node, const std::array<int32_t, 4>& now,
                const std::array<int32_t, 4>* before, int64_t span) {
  NodeDay made;
  made.day = day;
  made.node = node;
  made.totals = {.calls = now[1], .messages = now[0], .downloads = now[3], .uploads = now[2]};
  made.first = before == nullptr;
  if (before != nullptr) {
    const std::array<int32_t, 4>& b = *before;
    made.span_days = span;
    made.activity = {.calls = CounterActivity(now[1], b[1]),
                     .messages = CounterActivity(now[0], b[0]),
                     .downloads = CounterActivity(now[3], b[3]),
                     .uploads = CounterActivity(now[2], b[2])};
    made.reset = now[0] < b[0] || now[1] < b[1] || now[2] < b[2] || now[3] < b[3];
  }
  return made;
}

// True when a counter is lower than before: it was reset. The four
// compared at once.
inline bool AnyReset(const std::array<int32_t, 4>& now, const std::array<int32_t, 4>& before) {
  using Lanes = int32_t __attribute__((vector_size(16)));
  Lanes n, b;
  std::memcpy(&n, now.data(), sizeof n);
  std::memcpy(&b, before.data(), sizeof b);
  const Lanes reset = n < b;  // every bit set where it was
  uint64_t halves[2];
  std::memcpy(halves, &reset, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace

void NodeTally::AddRecords(const char* records, int32_t count) {
  const char* const end = records + static_cast<size_t>(count) * DayTotals::kSize;
  // Held in locals: the stores below could alias the members otherwise.
  // The night's stamp is held wider than a stamp, so before the first it
  // is none.
  int32_t night = stamp_known_ ? stamp_ : INT32_MIN;
  bool usable = stamp_known_ && stamp_valid_ && stamp_day_.number == frontier_;
  DayNumber number = frontier_;
  Held* held = held_.data();
  size_t nodes = held_.size();
  const size_t followed = followed_;
  for (const char* r = records; r < end; r += DayTotals::kSize) {
    const DayStamp stamp = GetLe16(r + 2);
    if (stamp != night) [[unlikely]] {
      usable = Night(stamp);
      night = stamp;
      number = frontier_;
    }
    if (!usable) {
      // The rest of the night shares its stamp, and is passed over with it:
      // a long history may hold long runs of days it cannot hold.
      const char* next = r + DayTotals::kSize;
      while (next < end && GetLe16(next + 2) == stamp) next += DayTotals::kSize;
      r = next - DayTotals::kSize;
      continue;
    }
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
      if (node == followed) [[unlikely]] {
        if (h.waiting_night != kNone) Hand(h);
        followed_day_ = stamp_day_;
      }
      if (h.waiting_night != kNone) Count(h);
      h.waiting_night = number;
    }
    h.waiting = {GetLe32(r + 4), GetLe32(r + 8), GetLe32(r + 12), GetLe32(r + 16)};
  }
}

void NodeTally::Hand(const Held& h) const {
  const bool first = h.previous_night == kNone;
  // A first day has no night before it to count a span from.
  const NodeDay day =
      DayFrom(followed_day_, static_cast<int>(followed_), h.waiting, first ? nullptr : &h.previous,
              first ? 0 : h.waiting_night - h.previous_night);
  sink_(std::span<const NodeDay>(&day, 1));
}

inline void NodeTally::Count(Held& h) const {
  const DayNumber night = h.waiting_night;
  if (every_night_ || table_.range_.Holds(night)) {
    h.seen = true;
    if (h.previous_night != kNone) {  // a node's first day has no activity
      if (!h.counted) {
        h.counted = true;
        h.first_before = h.previous;
        h.first_before_night = h.previous_night;
      }
      if (AnyReset(h.waiting, h.previous)) [[unlikely]] {
        for (size_t k = 0; k < 4; ++k) {
          if (h.waiting[k] < h.previous[k]) h.reset_back[k] += h.previous[k];
        }
      }
      h.last = h.waiting;
      h.last_night = night;
      const int64_t span = night - h.previous_night;
      const int64_t calls = CounterActivity(h.waiting[1], h.previous[1]);
      // BusierThan by calls: the earlier day kept on a tie.
      if (calls * h.best_span > h.best_calls * span) [[unlikely]] {
        h.best_night = night;
        h.best_span = span;
        h.best_calls = calls;
        h.best_now = h.waiting;
        h.best_before = h.previous;
      }
    }
  }
  h.previous = h.waiting;
  h.previous_night = night;
}

void NodeTally::Finish() {
  table_.rows_.assign(held_.size(), NodeRow());
  table_.seen_.assign(held_.size(), 0);
  for (size_t node = 0; node < held_.size(); ++node) {
    Held& h = held_[node];
    if (h.waiting_night != kNone) {
      if (node == followed_) Hand(h);
      Count(h);
    }
    h.waiting_night = kNone;
    if (!h.seen) continue;
    table_.seen_[node] = 1;
    NodeRow& row = table_.rows_[node];
    row.node = static_cast<int>(node);
    if (h.counted) {
      auto sum = [&h](size_t k) {
        return static_cast<int64_t>(h.last[k]) - h.first_before[k] + h.reset_back[k];
      };
      row.activity = {.calls = sum(1), .messages = sum(0), .downloads = sum(3), .uploads = sum(2)};
      row.days = h.last_night - h.first_before_night;
    }
    row.busy = h.best_span > 0;
    if (!row.busy) continue;
    row.busiest = DayFrom(CivilDayOfNumber(h.best_night), static_cast<int>(node), h.best_now,
                          &h.best_before, h.best_span);
  }
}

}  // namespace quorvelt
