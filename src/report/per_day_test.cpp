// A day's activity spread over its span, and days ranked per day.
#include "report/per_day.h"

#include <gtest/gtest.h>

#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

TEST(PerDay, SpreadOverTheSpanKeepsTheSum) {
  struct Case {
    int64_t calls, span;
    std::vector<int64_t> shares;  // oldest day first
  } cases[] = {
      {1200, 4, {300, 300, 300, 300}},
      {10, 4, {2, 2, 3, 3}},  // the odd units to the latest days
      {-7, 3, {-2, -2, -3}},  // a garbage history's negative activity too
      {5, 1, {5}},
  };
  for (const Case& c : cases) {
    NodeDay day;
    day.day = CivilDayOf(2026, 12, 8);
    day.first = false;
    day.span_days = c.span;
    day.activity.calls = c.calls;
    std::vector<int64_t> shares;
    int64_t expected_day = day.day.number - c.span + 1;
    SpreadOverSpan(day, [&](DayNumber day_number, const Counters& share) {
      EXPECT_EQ(day_number, expected_day++);
      shares.push_back(share.calls);
    });
    EXPECT_EQ(shares, c.shares) << c.calls << " over " << c.span;
  }
  NodeDay first;  // a node's first day covers nothing
  int calls = 0;
  SpreadOverSpan(first, [&](int64_t, const Counters&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(PerDay, ADayAfterMissedNightsIsRankedByItsActivityPerDay) {
  std::vector<NodeDay> days = CraftedBoard();
  auto on = [&](int node, int month, int day) {
    for (const NodeDay& d : days) {
      if (d.node == node && d.day.month == month && d.day.day == day) return d;
    }
    ADD_FAILURE() << month << "/" << day;
    return NodeDay{};
  };
  const NodeDay gap = on(0, 12, 8), busy = on(0, 12, 9), tie = on(0, 12, 1);
  EXPECT_EQ(gap.span_days, 4);
  EXPECT_DOUBLE_EQ(PerDay(gap, 0), 300.0);
  EXPECT_TRUE(BusierThan(busy, gap, 0));
  EXPECT_FALSE(BusierThan(gap, busy, 0));
  EXPECT_FALSE(BusierThan(gap, tie, 0));  // 300 a day each
  EXPECT_FALSE(BusierThan(tie, gap, 0));
}

}  // namespace
}  // namespace quorvelt
