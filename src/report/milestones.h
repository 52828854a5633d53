// Milestones a node's counters crossed within a range: the 1,000th,
// 10,000th, 100,000th and 1,000,000th of each counter, then each further
// million. A counter's count is its total on the node's first day (what
// came before the history) plus every day's activity since, so a reset
// loses nothing. Fed the node's days in date order; keeps the latest
// milestones of each counter only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/per_day.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

struct Milestone {
  int counter = 0;
  int64_t number = 0;     // 1,000,000: the 1,000,000th call
  CivilDay day;           // the entry that crossed it
  int64_t span_days = 1;  // more than 1: it came on one of the entry's days
};

// The milestone after `count`.
int64_t NextMilestone(int64_t count);

// "The 1,000,000th call came on 03/14/25"; over missed nights "... came
// between 03/12/25 and 03/14/25".
std::string MilestoneText(const Milestone& m);

class Milestones {
 public:
  static constexpr size_t kKept = 10;  // per counter, the latest
  Milestones(int node, DayRange range) : node_(node), range_(range) {}
  void Add(const NodeDay& day);
  // The kept milestones of every counter, in date order, then counter order.
  std::vector<Milestone> Crossed() const;
  // Milestones crossed in the range but not kept (older than the kept ones).
  int64_t Dropped(int counter) const { return dropped_[static_cast<size_t>(counter)]; }

 private:
  int node_;
  DayRange range_;
  bool started_ = false;
  Counters count_;
  std::array<int64_t, kCounterCount> next_{};
  std::array<std::vector<Milestone>, kCounterCount> kept_;
  std::array<int64_t, kCounterCount> dropped_{};
};

}  // namespace quorvelt
