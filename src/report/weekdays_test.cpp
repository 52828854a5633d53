// Average activity per weekday on the crafted board, worked out by hand.
#include "report/weekdays.h"

#include <gtest/gtest.h>

#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

TEST(Weekdays, AverageActivityPerDayOfTheWeek) {
  struct Case {
    const char* name;
    int counter;
    DayRange range;
    std::array<double, 7> averages;  // Monday first
    std::array<int64_t, 7> days;
    const char* line;
  } cases[] = {
      // The gap's 1,200 calls give 300 to each of Saturday 12/05 to
      // Tuesday 12/08; the first day, Sunday 11/29, has no activity.
      {"calls",
       0,
       {},
       {350, 300, 550, 225, 400, 300, 300},
       {2, 2, 2, 2, 2, 1, 1},
       "Wednesdays are our busiest night: 550 calls on average"},
      {"messages",
       1,
       {},
       {22.5, 10, 20, 10, 20, 10, 10},
       {2, 2, 2, 2, 2, 1, 1},
       "Mondays are our busiest night: 23 messages on average"},
      // Days of the gap outside the range are left out with the rest.
      {"from Sunday 12/06",
       0,
       {DayNumberOf(2026, 12, 6), kAfterEveryDay},
       {300, 300, 600, 250, 450, 0, 300},
       {1, 1, 1, 1, 1, 0, 1},
       "Wednesdays are our busiest night: 600 calls on average"},
      // Saturday to Tuesday of the gap at 10 messages each: the earliest
      // in the week wins the tie.
      {"a tie",
       1,
       {DayNumberOf(2026, 12, 5), DayNumberOf(2026, 12, 8)},
       {10, 10, 0, 0, 0, 10, 10},
       {1, 1, 0, 0, 0, 1, 1},
       "Mondays are our busiest night: 10 messages on average"},
      {"an empty range", 0, {DayNumberOf(2027, 1, 1), kAfterEveryDay}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    Weekdays w(0, c.range);
    for (const NodeDay& d : CraftedBoard()) w.Add(d);
    for (int day = 0; day < 7; ++day) {
      EXPECT_DOUBLE_EQ(w.Average(day, c.counter), c.averages[static_cast<size_t>(day)])
          << c.name << " " << kWeekdayNames[day];
      EXPECT_EQ(w.DaysCovered(day), c.days[static_cast<size_t>(day)]) << c.name;
    }
    EXPECT_EQ(w.BusiestLine(c.counter), c.line) << c.name;
  }
}

}  // namespace
}  // namespace quorvelt
