// Records and milestones on the crafted board, against figures worked out
// by hand.
#include "report/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "report/milestones.h"
#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

TEST(Records, BusiestDayWeekAndMonthPerCounter) {
  Records records(0);
  for (const NodeDay& d : CraftedBoard()) records.Add(d);
  records.Finish();
  struct Case {
    int counter;
    const char* day;  // the busiest day, by activity per day of its span
    int64_t day_activity, day_span;
    const char* week;  // its Monday
    int64_t week_total;
    const char* month;
    int64_t month_total;
  } cases[] = {
      // 12/08's 1,200 calls cover four days: 300 a day, below 12/09's 600.
      // They count wholly in the week of their date, as in the summary's
      // weeks: 2,500 from 12/07 against 1,750 from 11/30.
      {0, "2026-12-09", 600, 1, "2026-12-07", 2500, "2026-12-01", 3850},
      {1, "2026-11-30", 35, 1, "2026-12-07", 95, "2026-12-01", 150},
      // Downloads: a hundredth of the calls' running totals, reset to 2.
      {2, "2026-12-09", 6, 1, "2026-12-07", 25, "2026-12-01", 38},
  };
  for (const Case& c : cases) {
    const CounterRecords& r = records.Of(c.counter);
    ASSERT_TRUE(r.day.found && r.week.found && r.month.found) << c.counter;
    EXPECT_EQ(IsoDate(r.day.day.day), c.day) << c.counter;
    EXPECT_EQ(CounterValue(r.day.day.activity, c.counter), c.day_activity) << c.counter;
    EXPECT_EQ(r.day.day.span_days, c.day_span) << c.counter;
    EXPECT_EQ(IsoDate(r.week.start), c.week) << c.counter;
    EXPECT_EQ(r.week.total, c.week_total) << c.counter;
    EXPECT_EQ(IsoDate(r.month.start), c.month) << c.counter;
    EXPECT_EQ(r.month.total, c.month_total) << c.counter;
  }
  // A period's figure says when it holds nights of the period before.
  EXPECT_EQ(PeriodRecordFigure({true, {}, 2500, 7, 0}), "2,500");
  EXPECT_EQ(PeriodRecordFigure({true, {}, 11000, 27, 27}), "11,000 in 27 days");
  // A node with no entry has no records; one with only a first day neither.
  Records none(7);
  for (const NodeDay& d : CraftedBoard()) none.Add(d);
  none.Finish();
  EXPECT_FALSE(none.Of(0).day.found || none.Of(0).week.found || none.Of(0).month.found);
}

// Months compete by their totals, each over its own length; one whose first
// night covers missed ones of the month before competes by what it holds a
// day over its own length, so the nights it adds up do not win for it.
TEST(Records, MonthsOfEveryLengthCompete) {
  // Calls a night from 12/31/26 on; a night of 0 is missed.
  auto nights = [](std::vector<std::pair<int, int32_t>> months) {
    std::vector<DayTotals> entries{Entry(0, "12/31/26", 0, 0)};
    int32_t calls = 0;
    CivilDay day = CivilDayOf(2027, 1, 1);
    for (const auto& [month, a_night] : months) {
      for (; day.month == month; day = CivilDayOfNumber(day.number + 1)) {
        if (a_night == 0) continue;
        calls += a_night;
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month, day.day, day.year % 100);
        entries.push_back(Entry(0, text, calls, 0));
      }
    }
    return Reduced(entries);
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, int32_t>> months;
    const char* busiest;
    const char* figure;
  } cases[] = {
      // January's 3,038 (98 a night) beats February's 2,800 (100 a night).
      {"by their totals", {{1, 98}, {2, 100}, {3, 97}}, "2027-01-01", "3,038"},
      {"a short month's", {{1, 90}, {2, 120}, {3, 90}}, "2027-02-01", "3,360"},
      // March's first night covers February's missed ones too: its 3,100
      // over 59 days is 1,629 over its own 31, below January's.
      {"over missed nights", {{1, 98}, {2, 0}, {3, 100}}, "2027-01-01", "3,038"},
      {"and still the busiest", {{1, 98}, {2, 0}, {3, 200}}, "2027-03-01", "6,200 in 59 days"},
  };
  for (const Case& c : cases) {
    Records records(0);
    for (const NodeDay& d : nights(c.months)) records.Add(d);
    records.Finish();
    const PeriodRecord& month = records.Of(0).month;
    ASSERT_TRUE(month.found) << c.name;
    EXPECT_EQ(IsoDate(month.start), c.busiest) << c.name;
    EXPECT_EQ(PeriodRecordFigure(month), c.figure) << c.name;
  }
}

TEST(Milestones, CrossedInTheRangeAsCallersReadThem) {
  struct Case {
    const char* name;
    DayRange range;
    std::vector<std::string> lines;
  } cases[] = {
      {"the whole history",
       {},
       {"The 100,000th message came on 11/30/26",
        // Crossed in the gap that 12/08 covers.
        "The 1,000,000th call came between 12/05/26 and 12/08/26",
        "The 10,000th download came between 12/05/26 and 12/08/26",
        "The 1,000th upload came between 12/05/26 and 12/08/26"}},
      {"from 1 December",
       {DayNumberOf(2026, 12, 1), kAfterEveryDay},
       {"The 1,000,000th call came between 12/05/26 and 12/08/26",
        "The 10,000th download came between 12/05/26 and 12/08/26",
        "The 1,000th upload came between 12/05/26 and 12/08/26"}},
      // The reset on 12/10 loses nothing: the count goes on from 1,001,550.
      {"after the reset", {DayNumberOf(2026, 12, 9), kAfterEveryDay}, {}},
      {"up to 30 November",
       {kBeforeEveryDay, DayNumberOf(2026, 11, 30)},
       {"The 100,000th message came on 11/30/26"}},
  };
  for (const Case& c : cases) {
    Milestones m(0, c.range);
    for (const NodeDay& d : CraftedBoard()) m.Add(d);
    std::vector<std::string> lines;
    for (const Milestone& crossed : m.Crossed()) lines.push_back(MilestoneText(crossed));
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(Milestones, TheLadderAndTheLatestKept) {
  struct Case {
    int64_t count, next;
  } cases[] = {{-5, 1000},        {0, 1000},          {999, 1000},
               {1000, 10000},     {99999, 100000},    {100000, 1000000},
               {999999, 1000000}, {1000000, 2000000}, {2500000, 3000000}};
  for (const Case& c : cases) EXPECT_EQ(NextMilestone(c.count), c.next) << c.count;

  // Twelve million calls in one day past 999,000: the latest ten are kept.
  std::vector<NodeDay> days =
      Reduced({Entry(0, "01/01/27", 999000, 0), Entry(0, "01/02/27", 13000000, 0)});
  Milestones m(0, {});
  for (const NodeDay& d : days) m.Add(d);
  std::vector<Milestone> crossed = m.Crossed();
  ASSERT_EQ(crossed.size(), Milestones::kKept + 4);  // + two each of downloads and uploads
  EXPECT_EQ(m.Dropped(0), 3);                        // 1 to 3 million
  EXPECT_EQ(crossed.front().number, 4000000);
  EXPECT_EQ(MilestoneText(crossed[9]), "The 13,000,000th call came on 01/02/27");

  // Two billion calls in a night are counted, not walked one by one.
  Milestones huge(0, {});
  for (const NodeDay& d :
       Reduced({Entry(0, "01/01/27", 0, 0), Entry(0, "01/02/27", 2147483647, 0)})) {
    huge.Add(d);
  }
  // The latest ten calls and downloads, and the five uploads (1,000 to 2,000,000).
  ASSERT_EQ(huge.Crossed().size(), 2 * Milestones::kKept + 5);
  EXPECT_EQ(huge.Dropped(0), 3 + 2147 - 10);  // all but the latest ten of them
  EXPECT_EQ(MilestoneText(huge.Crossed()[9]), "The 2,147,000,000th call came on 01/02/27");

  // One missed night: the milestone came on one of two days.
  Milestones gap(0, {});
  for (const NodeDay& d :
       Reduced({Entry(0, "01/01/27", 999000, 0), Entry(0, "01/03/27", 1000500, 0)})) {
    gap.Add(d);
  }
  ASSERT_FALSE(gap.Crossed().empty());
  EXPECT_EQ(MilestoneText(gap.Crossed().front()),
            "The 1,000,000th call came between 01/02/27 and 01/03/27");
}

}  // namespace
}  // namespace quorvelt
