// The chart's period, its points and its date ticks, worked out by hand.
#include "report/chart_period.h"

#include <gtest/gtest.h>

#include "report/date_ticks.h"
#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

// The limit is 300 points throughout. 300 days just fit as days, while 301 become 43 + 1 weeks.
// 2,093 days are exactly 299 weeks, and the extra one makes 300, still allowed; one day more makes
// 301 and moves to months. 10,957 days would be 366 + 1 months, so years are used.
TEST(ChartPeriod, TheFinestPeriodThatKeepsThePointsApart) {
  struct Case {
    int64_t days;
    Period period;
  } cases[] = {{1, Period::kDay},      {300, Period::kDay},   {301, Period::kWeek},
               {365, Period::kWeek},   {2093, Period::kWeek}, {2094, Period::kMonth},
               {7305, Period::kMonth}, {10957, Period::kYear}};
  for (const Case& c : cases) {
    const int64_t first = DayNumberOf(2000, 1, 1);
    // Both ends are included, so a range of one day has `last` equal to `first`.
    EXPECT_EQ(ChartPeriod(first, first + c.days - 1, 300), c.period) << c.days;
  }
}

// ChartPoints expects a single node's days, so the other nodes' entries are filtered out and the
// order is kept.
std::vector<NodeDay> Board() {
  std::vector<NodeDay> days;
  for (const NodeDay& d : CraftedBoard()) {
    if (d.node == 0) days.push_back(d);
  }
  return days;
}

// The cases share one history, so their totals can be checked against each other. The two weeks
// hold 1,750 + 2,500 = 4,250 calls; taking off November's 400 leaves December's 3,850 over 11
// days. Stopping at 12/09 leaves 1,800 calls over the five days from 12/05, and no reset, because
// that comes later.
TEST(ChartPeriod, PointsAreActivityADayOverTheDaysCovered) {
  struct Case {
    const char* name;
    Period period;
    int64_t first, last;
    // start, end, calls a day, gap, reset
    std::vector<std::tuple<const char*, const char*, double, bool, bool>> points;
  } cases[] = {
      {"weeks",
       Period::kWeek,
       DayNumberOf(2026, 11, 29),
       DayNumberOf(2026, 12, 11),
       // 12/08's entry covers 12/05 to 12/08 and counts wholly in its own
       // week, as in the summary: W49 1,750 over 5 days, W50 2,500 over 7.
       {{"2026-11-30", "2026-12-04", 350, false, false},
        {"2026-12-07", "2026-12-11", 2500.0 / 7, true, true}}},
      {"months",
       Period::kMonth,
       DayNumberOf(2026, 11, 29),
       DayNumberOf(2026, 12, 11),
       {{"2026-11-30", "2026-11-30", 400, false, false},
        {"2026-12-01", "2026-12-11", 3850.0 / 11, true, true}}},
      // The range holds the entries dated in it, each whole, as the summary.
      {"weeks from 12/06",
       Period::kWeek,
       DayNumberOf(2026, 12, 6),
       DayNumberOf(2026, 12, 11),
       {{"2026-12-07", "2026-12-11", 2500.0 / 7, true, true}}},
      {"weeks to 12/09",
       Period::kWeek,
       DayNumberOf(2026, 11, 29),
       DayNumberOf(2026, 12, 9),
       {{"2026-11-30", "2026-12-04", 350, false, false},
        {"2026-12-07", "2026-12-09", 1800.0 / 5, true, false}}},
  };
  for (const Case& c : cases) {
    std::vector<ChartPoint> points = ChartPoints(Board(), c.period, c.first, c.last);
    // Stops the test on a wrong count, since the loop indexes `c.points` by the same `i`.
    ASSERT_EQ(points.size(), c.points.size()) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& [start, end, calls, gap, reset] = c.points[i];
      EXPECT_EQ(IsoDate(CivilDayOfNumber(points[i].start)), start) << c.name;
      EXPECT_EQ(IsoDate(CivilDayOfNumber(points[i].end)), end) << c.name;
      // Index 0 is the calls counter. The comparison allows for rounding, which quotients such as
      // 2500.0 / 7 need.
      EXPECT_DOUBLE_EQ(points[i].per_day[0], calls) << c.name << " " << start;
      EXPECT_EQ(points[i].gap, gap) << c.name << " " << start;
      EXPECT_EQ(points[i].reset, reset) << c.name << " " << start;
    }
  }
  // Day by day, every day from the first with activity, gap days at 300.
  std::vector<ChartPoint> days =
      ChartPoints(Board(), Period::kDay, DayNumberOf(2026, 11, 29), DayNumberOf(2026, 12, 11));
  // The range is 13 days long, but 29 November gets no point. Index 0 is therefore 30 November and
  // index 5 is 5 December.
  ASSERT_EQ(days.size(), 12u);
  // 5 December is the first of the four days sharing the entry of the 8th: 1,200 calls / 4 = 300.
  EXPECT_DOUBLE_EQ(days[5].per_day[0], 300);
  EXPECT_TRUE(days[5].gap);
  // 4 December has an entry of its own, so the gap must not reach back to it.
  EXPECT_FALSE(days[4].gap);
}

// Joins the labels with spaces so that a whole axis compares as one string. An unlabelled tick
// becomes "|", which keeps its place in the order visible.
std::string Ticks(int64_t first, int64_t last, int64_t crowded) {
  std::string out;
  for (const DateTick& t : DateTicks(first, last, 8, crowded)) {
    out += (out.empty() ? "" : " ") + (t.label.empty() ? "|" : t.label);
  }
  return out;
}

// The two cases over the same year differ only in `crowded`. 1 November lies 50 days before 21
// December, so its label stays at 20 and goes at 60, though its mark remains. The last day is
// written as a full date even where the other labels are months or years.
TEST(DateTicks, RoundDatesAndTheLastDayLabelled) {
  struct Case {
    const char* name;
    int64_t first, last, crowded;
    const char* ticks;  // "|": a mark without a label
  } cases[] = {
      {"one day", DayNumberOf(2026, 12, 21), DayNumberOf(2026, 12, 21), 0, "2026-12-21"},
      {"nine days: every other day", DayNumberOf(2026, 12, 1), DayNumberOf(2026, 12, 9), 1,
       "2026-12-01 2026-12-03 2026-12-05 2026-12-07 2026-12-09"},
      {"six weeks from a Wednesday: every Monday", DayNumberOf(2026, 11, 11),
       DayNumberOf(2026, 12, 21), 0,
       "2026-11-16 2026-11-23 2026-11-30 2026-12-07 2026-12-14 2026-12-21"},
      {"ninety days: Mondays a fortnight apart", DayNumberOf(2026, 9, 23),
       DayNumberOf(2026, 12, 21), 3,
       "2026-09-28 2026-10-12 2026-10-26 2026-11-09 2026-11-23 2026-12-07 2026-12-21"},
      {"a year: every other month", DayNumberOf(2025, 12, 22), DayNumberOf(2026, 12, 21), 20,
       "2026-01 2026-03 2026-05 2026-07 2026-09 2026-11 2026-12-21"},
      {"a month too near the last day loses its label", DayNumberOf(2025, 12, 22),
       DayNumberOf(2026, 12, 21), 60, "2026-01 2026-03 2026-05 2026-07 2026-09 | 2026-12-21"},
      {"thirty years: every five", DayNumberOf(1996, 12, 22), DayNumberOf(2026, 12, 21), 400,
       "2000 2005 2010 2015 2020 2025 2026-12-21"},
      {"months across a year's end", DayNumberOf(2025, 11, 15), DayNumberOf(2026, 5, 1), 0,
       "2025-12 2026-01 2026-02 2026-03 2026-04 2026-05-01"},
      {"a round last day is labelled once", DayNumberOf(2026, 1, 1), DayNumberOf(2026, 12, 1), 10,
       "2026-01 2026-03 2026-05 2026-07 2026-09 2026-11 2026-12-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ticks(c.first, c.last, c.crowded), c.ticks) << c.name;
}

}  // namespace
}  // namespace quorvelt
