// The busiest days of a range on the crafted board, worked out by hand.
#include "report/top_days.h"

#include <gtest/gtest.h>

#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

TEST(TopDays, TheBusiestDaysOfTheRangePerCounter) {
  struct Case {
    const char* name;
    int node, counter, n;
    DayRange range;
    std::vector<std::string> days;  // date, activity and span
  } cases[] = {
      {"calls", 0, 0, 3, {}, {"2026-12-09 600/1", "2026-12-02 500/1", "2026-12-11 450/1"}},
      // 12/01 and 12/08 have 300 a day each: the earlier comes first.
      {"a tie",
       0,
       0,
       7,
       {},
       {"2026-12-09 600/1", "2026-12-02 500/1", "2026-12-11 450/1", "2026-11-30 400/1",
        "2026-12-04 350/1", "2026-12-01 300/1", "2026-12-08 1200/4"}},
      {"a range",
       0,
       0,
       3,
       {DayNumberOf(2026, 12, 3), DayNumberOf(2026, 12, 10)},
       {"2026-12-09 600/1", "2026-12-04 350/1", "2026-12-08 1200/4"}},
      {"messages", 0, 1, 2, {}, {"2026-11-30 35/1", "2026-12-09 30/1"}},
      // Node 1's 400 over six days is 66.7 a day: fourth, after 11/30's 150.
      {"node 1", 1, 0, 3, {}, {"2026-12-09 300/1", "2026-12-02 200/1", "2026-11-30 150/1"}},
      {"more than there are",
       1,
       0,
       20,
       {DayNumberOf(2026, 12, 10), kAfterEveryDay},
       {"2026-12-11 100/1", "2026-12-10 50/1"}},
      {"none asked", 0, 0, 0, {}, {}},
      {"a node with no entry", 4, 0, 3, {}, {}},
  };
  for (const Case& c : cases) {
    TopDays top(c.node, c.range, c.n);
    for (const NodeDay& d : CraftedBoard()) top.Add(d);
    std::vector<std::string> days;
    for (const NodeDay& d : top.Of(c.counter)) {
      days.push_back(IsoDate(d.day) + " " + std::to_string(CounterValue(d.activity, c.counter)) +
                     "/" + std::to_string(d.span_days));
    }
    EXPECT_EQ(days, c.days) << c.name;
  }
}

}  // namespace
}  // namespace quorvelt
