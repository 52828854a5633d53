#include "report/node_table.h"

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

}  // namespace quorvelt
