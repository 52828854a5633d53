// Periods beside the one before and the same one a year before, and the
// moving average, against figures worked out by hand.
#include "report/trends.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report/moving_average.h"
#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

// The board from 30 November 2025 to 11 December 2026, every night but 10
// to 12 February 2026: 100 calls a day in December 2025, then 100 + 10 x
// the month's number a day in 2026.
std::vector<NodeDay> YearOfBoard() {
  std::vector<DayTotals> entries;
  int32_t calls = 5000;
  for (int64_t s = DayNumberOf(2025, 11, 30); s <= DayNumberOf(2026, 12, 11); ++s) {
    const CivilDay day = CivilDayOfNumber(s);
    if (s > DayNumberOf(2025, 11, 30)) calls += day.year == 2025 ? 100 : 100 + 10 * day.month;
    if (day.year == 2026 && day.month == 2 && day.day >= 10 && day.day <= 12) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month, day.day, day.year % 100);
    entries.push_back(Entry(0, text, calls, 0));
  }
  return Reduced(entries);
}

std::string Percent(const std::optional<double>& p) {
  if (!p) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%+.2f", *p);
  return text;
}

TEST(Trends, EachPeriodBesideTheOneBeforeAndAYearBefore) {
  struct Case {
    Period period;
    const char* start;  // the row looked at
    int64_t calls, days;
    bool partial;
    const char* previous;     // its start, "" when none
    const char* change;       // calls a day against it
    const char* year_before;  // its start, "" when none
    const char* change_year;
  } cases[] = {
      // 11 days of 220, against November's 210 and December 2025's 100.
      {Period::kMonth, "2026-12-01", 2420, 11, true, "2026-11-01", "+4.76", "2025-12-01",
       "+120.00"},
      // The gap's three nights are covered by the 13th: all 28 days count.
      {Period::kMonth, "2026-02-01", 3360, 28, false, "2026-01-01", "+9.09", "", "none"},
      // November 2025 holds only its first day: no activity, no days.
      {Period::kMonth, "2025-12-01", 3100, 31, false, "", "none", "", "none"},
      // Monday 12/07 to Friday 12/11 at 220, against 11/30 (210, then 6 x
      // 220) and Monday 12/08/25, 52 weeks before, at 100.
      {Period::kWeek, "2026-12-07", 1100, 5, true, "2026-11-30", "+0.65", "2025-12-08", "+120.00"},
      // 2025 holds December only; for years the period before is the year before.
      {Period::kYear, "2026", 55920, 345, true, "2025-01-01", "+62.09", "2025-01-01", "+62.09"},
  };
  for (const Case& c : cases) {
    std::vector<TrendRow> rows;
    Trends trends(0, c.period, {}, [&](const TrendRow& row) { rows.push_back(row); });
    for (const NodeDay& d : YearOfBoard()) trends.Add(d);
    trends.Finish();
    const TrendRow* row = nullptr;
    for (const TrendRow& r : rows) {
      if (PeriodName(r.period.start, c.period) == c.start || IsoDate(r.period.start) == c.start) {
        row = &r;
      }
    }
    ASSERT_NE(row, nullptr) << c.start;
    EXPECT_EQ(row->period.activity.calls, c.calls) << c.start;
    EXPECT_EQ(row->period.days, c.days) << c.start;
    EXPECT_EQ(row->period.partial, c.partial) << c.start;
    EXPECT_EQ(row->previous ? IsoDate(row->previous->start) : "", c.previous) << c.start;
    EXPECT_EQ(row->previous ? Percent(ChangePercent(row->period, *row->previous, 0)) : "none",
              c.change)
        << c.start;
    EXPECT_EQ(row->year_before ? IsoDate(row->year_before->start) : "", c.year_before) << c.start;
    EXPECT_EQ(row->year_before ? Percent(ChangePercent(row->period, *row->year_before, 0)) : "none",
              c.change_year)
        << c.start;
  }
}

// A change from a period of no calls, or of no days, is no figure.
TEST(Trends, NoChangeFromNothing) {
  PeriodFigures now, quiet, empty;
  now.activity.calls = 300;
  now.days = 3;
  quiet.days = 7;
  EXPECT_EQ(Percent(ChangePercent(now, quiet, 0)), "none");
  EXPECT_EQ(Percent(ChangePercent(now, empty, 0)), "none");
  EXPECT_EQ(Percent(ChangePercent(quiet, now, 0)), "-100.00");
}

TEST(Trends, OnlyPeriodsOfTheRangeAreHandedOn) {
  std::vector<std::string> starts;
  Trends trends(0, Period::kMonth, {DayNumberOf(2026, 10, 15), DayNumberOf(2026, 11, 30)},
                [&](const TrendRow& row) { starts.push_back(IsoDate(row.period.start)); });
  for (const NodeDay& d : YearOfBoard()) trends.Add(d);
  trends.Finish();
  EXPECT_EQ(starts, (std::vector<std::string>{"2026-10-01", "2026-11-01"}));
}

TEST(MovingAverage, SevenDaysOfSharesOnTheCraftedBoard) {
  std::map<std::string, double> mean;
  MovingAverage average(0, {}, [&](DayNumber day_number, const std::array<double, 4>& m) {
    mean[IsoDate(CivilDayOfNumber(day_number))] = m[0];
  });
  for (const NodeDay& d : CraftedBoard()) average.Add(d);
  struct Case {
    const char* day;
    double calls;
  } cases[] = {
      {"2026-11-30", 400},  // the first day with activity: a window of one
      {"2026-12-01", 350},
      {"2026-12-06", 2350.0 / 7},  // Monday to Sunday, the gap's shares in it
      {"2026-12-08", 2250.0 / 7},  // 12/02 to 12/08
      {"2026-12-11", 2500.0 / 7},  // 12/05 to 12/11
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(mean[c.day], c.calls) << c.day;
  EXPECT_EQ(mean.size(), 12u);  // every day from 11/30 to 12/11, gap days included
}

}  // namespace
}  // namespace quorvelt
