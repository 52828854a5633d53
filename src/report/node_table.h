// The nodes of a range side by side: each node's activity, its share of the
// board's calls (node 0 is the whole board) and its busiest day by calls
// per day of the entry's span. Holds one row per node.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "report/per_day.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

struct NodeRow {
  int node = 0;
  Counters activity;
  int64_t days = 0;   // days the activity covers
  bool busy = false;  // a day with activity: `busiest` holds it
  NodeDay busiest;
};

class NodeTable {
 public:
  explicit NodeTable(DayRange range) : range_(range) {}
  void Add(const NodeDay& day);
  // A night's days in node order, as the reducer hands them on.
  void AddNight(std::span<const NodeDay> days);
  // The nodes with an entry in the range, by number.
  std::vector<NodeRow> Rows() const;
  // A node's calls as a share of the board's (node 0's), 0 to 1 and more
  // (nodes may count calls the board does not); -1 when the board had no
  // calls.
  double CallShare(const NodeRow& row) const;

 private:
  void Count(NodeRow& row, const NodeDay& day);

  DayRange range_;
  std::vector<NodeRow> rows_;  // by node number
  std::vector<char> seen_;     // bytes: every day of every node tests its node's
};

}  // namespace quorvelt
