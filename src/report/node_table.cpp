#include "report/node_table.h"

namespace quorvelt {

void NodeTable::Add(const NodeDay& day) {
  if (!range_.Holds(day.day.number)) return;
  const size_t n = static_cast<size_t>(day.node);
  if (n >= rows_.size()) {
    rows_.resize(n + 1);
    seen_.resize(n + 1, 0);
  }
  NodeRow& row = rows_[n];
  if (!seen_[n]) {
    seen_[n] = 1;
    row.node = day.node;
  }
  if (day.first) return;
  // Every day of every node comes here: the counters spelled out.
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
