// The figures as the summary prints them, on the crafted board: one
// computation, its text checked line by line against the hand-worked
// figures of the other tests.
#include "report/figures.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "report/chart_period.h"
#include "report/figures_text.h"
#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

std::string Text(const FigureRequest& request, uint8_t sections) {
  Figures figures(request);
  for (const NodeDay& d : CraftedBoard()) figures.Add(d);
  figures.Finish();
  std::string out;
  AppendFiguresText(out, figures, sections);
  return out;
}

TEST(Figures, TheSummaryText) {
  FigureRequest request;
  request.top = 2;
  request.trend_period = Period::kWeek;
  // The busiest days, the records and the nodes as the figures' own tests
  // have them; the week of 12/07 is still running on 12/11.
  EXPECT_EQ(
      Text(request, 0xff),
      "\n"
      "Nodes side by side, 2026-11-29 to 2026-12-11\n"
      "  node      calls   share  busiest day\n"
      "     0      4,250  100.0%  2026-12-09 (600)\n"
      "     1      1,300   30.6%  2026-12-09 (300)\n"
      "\n"
      "Records of node 0, the whole history\n"
      "             busiest day                         busiest week          busiest month\n"
      "  calls      2026-12-09 (600)                    2026-W50  2,500       2026-12  3,850\n"
      "  messages   2026-11-30 (35)                     2026-W50  95          2026-12  150\n"
      "  downloads  2026-12-09 (6)                      2026-W50  25          2026-12  38\n"
      "  uploads    2026-12-02 (1)                      2026-W50  2           2026-12  3\n"
      "\n"
      "Milestones, 2026-11-29 to 2026-12-11\n"
      "  The 100,000th message came on 11/30/26\n"
      "  The 1,000,000th call came between 12/05/26 and 12/08/26\n"
      "  The 10,000th download came between 12/05/26 and 12/08/26\n"
      "  The 1,000th upload came between 12/05/26 and 12/08/26\n"
      "\n"
      "The 2 busiest days by calls, 2026-11-29 to 2026-12-11\n"
      "    1  2026-12-09 (600)\n"
      "    2  2026-12-02 (500)\n"
      "The 2 busiest days by messages, 2026-11-29 to 2026-12-11\n"
      "    1  2026-11-30 (35)\n"
      "    2  2026-12-09 (30)\n"
      "The 2 busiest days by downloads, 2026-11-29 to 2026-12-11\n"
      "    1  2026-12-09 (6)\n"
      "    2  2026-12-02 (5)\n"
      "The 2 busiest days by uploads, 2026-11-29 to 2026-12-11\n"
      "    1  2026-12-02 (1)\n"
      "    2  2026-12-09 (1)\n"
      "\n"
      "Days of the week, on average a day\n"
      "                 Mon      Tue      Wed      Thu      Fri      Sat      Sun\n"
      "  calls        350.0    300.0    550.0    225.0    400.0    300.0    300.0\n"
      "  messages      22.5     10.0     20.0     10.0     20.0     10.0     10.0\n"
      "  downloads      3.5      3.0      5.5      2.0      4.0      3.0      3.0\n"
      "  uploads        0.0      0.5      1.0      0.0      0.0      0.0      0.0\n"
      "  Wednesdays are our busiest night: 550 calls on average\n"
      "\n"
      "Nights recorded, node 0, 2026-11-29 to 2026-12-11\n"
      "  Last reset: 2026-12-10, 1 day before 2026-12-11\n"
      "  In a row: 4 nights now (since 2026-12-08), at most 6 nights (2026-11-29 to 2026-12-04)\n"
      "  Longest gap: 3 nights (2026-12-05 to 2026-12-07)\n"
      "  Recorded: 10 of 13 nights (76.9%)\n"
      "\n"
      "Each week beside the week before and a year before, calls a day\n"
      "  week           calls    a day   week before   change  year before   change\n"
      "  2026-W49*      1,750    350.0             -        -            -        -\n"
      "  2026-W50*      2,500    357.1         350.0    +2.0%            -        -\n"
      "  * not every day of it counted (still running, outside the range or the history, "
      "or missed)\n");
}

TEST(Figures, NoActivityYetIsSaidOnce) {
  FigureRequest request;
  request.node = 9;  // no entry at all
  EXPECT_EQ(Text(request, kDefaultSections),
            "\nNo activity yet for node 9: a night's activity is what it adds to the night "
            "before.\n\nNights recorded, node 9, the range\n  no entry\n");
  request.node = 0;  // its first night only
  request.range = {kBeforeEveryDay, DayNumberOf(2026, 11, 29)};
  EXPECT_EQ(Text(request, kDefaultSections),
            "\nNo activity yet for node 0: a night's activity is what it adds to the night "
            "before.\n\nNights recorded, node 0, 2026-11-29 to 2026-11-29\n"
            "  No reset: counting for 0 days up to 2026-11-29\n"
            "  In a row: 1 night now (since 2026-11-29), at most 1 night (2026-11-29 to "
            "2026-11-29)\n  No gap\n  Recorded: 1 of 1 night (100.0%)\n");
}

TEST(Figures, ARecordOverMissedNightsSaysItsDays) {
  // 12/09's 1,000 calls cover 12/01 to 12/09: its week wins by 777 a week and
  // says it holds 9 days; the figure after it keeps its two spaces.
  Figures figures(FigureRequest{});
  for (const NodeDay& d : Reduced({Entry(0, "11/29/26", 0, 0), Entry(0, "11/30/26", 100, 0),
                                   Entry(0, "12/09/26", 1100, 0)})) {
    figures.Add(d);
  }
  figures.Finish();
  std::string out;
  AppendFiguresText(out, figures, static_cast<uint8_t>(FigureSections::kRecords));
  EXPECT_NE(out.find("  calls      2026-12-09 (9 days, 111 a day)      2026-W50  1,000 in 9 days  "
                     "2026-12  1,000\n"),
            std::string::npos)
      << out;
}

// The summary's periods of node 0 over a range: start, calls, days covered.
using Rows = std::vector<std::tuple<std::string, int64_t, int64_t>>;
Rows SummaryRows(const std::vector<NodeDay>& days, Period period, DayRange range) {
  Rows rows;
  Rollup rollup(period, 0, false, range.from, range.to, [&](const PeriodSummary& p) {
    if (p.days > 0) rows.emplace_back(IsoDate(p.start), p.activity.calls, p.days);
  });
  for (const NodeDay& d : days) rollup.Add(d);
  rollup.Finish();
  return rows;
}

// A gap over a month's end: 10/30 100 calls, 10/31 and 11/01 missed, 11/02
// 300 calls over its three days, 11/03 100.
std::vector<NodeDay> GapOverAMonthsEnd() {
  return Reduced({Entry(0, "10/29/26", 1000, 0), Entry(0, "10/30/26", 1100, 0),
                  Entry(0, "11/02/26", 1400, 0), Entry(0, "11/03/26", 1500, 0)});
}

// A week of 100 calls a night from Monday 11/30, then 20 missed nights: the
// entry of Sunday 12/27 covers 21 days at 90 a day; Monday 12/28 100.
std::vector<NodeDay> ALongGap() {
  std::vector<DayTotals> entries{Entry(0, "11/29/26", 0, 0), Entry(0, "11/30/26", 100, 0)};
  for (int day = 1; day <= 6; ++day) {
    char text[16];
    std::snprintf(text, sizeof text, "12/%02d/26", day);
    entries.push_back(Entry(0, text, 100 + 100 * day, 0));
  }
  entries.push_back(Entry(0, "12/27/26", 700 + 1890, 0));
  entries.push_back(Entry(0, "12/28/26", 700 + 1890 + 100, 0));
  return Reduced(entries);
}

TEST(Figures, WeeksAndMonthsAreTheSummarysPeriodsWhereverTheyAreShown) {
  struct Case {
    const char* name;
    std::vector<NodeDay> days;
    Period period;
    DayRange range;
    Rows rows;  // worked out by hand: an entry counts wholly in its date's period
    // The busiest of them up to the range's end: by total, one holding nights
    // of the period before by its total a day over its own length.
    const char* record;
    int64_t record_total;
  } cases[] = {
      {"a gap over a week's end",
       CraftedBoard(),
       Period::kWeek,
       {},
       {{"2026-11-30", 1750, 5}, {"2026-12-07", 2500, 7}},
       "2026-12-07",
       2500},
      {"from inside the gap",
       CraftedBoard(),
       Period::kWeek,
       {DayNumberOf(2026, 12, 6), kAfterEveryDay},
       {{"2026-12-07", 2500, 7}},
       "2026-12-07",
       2500},
      {"to the middle of a week",
       CraftedBoard(),
       Period::kWeek,
       {kBeforeEveryDay, DayNumberOf(2026, 12, 9)},
       {{"2026-11-30", 1750, 5}, {"2026-12-07", 1800, 5}},
       "2026-12-07",
       1800},
      {"to the middle of a month",
       CraftedBoard(),
       Period::kMonth,
       {kBeforeEveryDay, DayNumberOf(2026, 12, 3)},
       {{"2026-11-01", 400, 1}, {"2026-12-01", 1000, 3}},
       "2026-12-01",
       1000},
      {"a gap over a month's end",
       GapOverAMonthsEnd(),
       Period::kMonth,
       {},
       {{"2026-10-01", 100, 1}, {"2026-11-01", 400, 4}},
       "2026-11-01",
       400},
      {"the month after the gap alone",
       GapOverAMonthsEnd(),
       Period::kMonth,
       {DayNumberOf(2026, 11, 1), kAfterEveryDay},
       {{"2026-11-01", 400, 4}},
       "2026-11-01",
       400},
      // 1,890 over 21 days is 630 over a week: the gap's week is the largest
      // row but not the busiest week.
      {"a long gap does not win the busiest week",
       ALongGap(),
       Period::kWeek,
       {},
       {{"2026-11-30", 700, 7}, {"2026-12-21", 1890, 21}, {"2026-12-28", 100, 1}},
       "2026-11-30",
       700},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SummaryRows(c.days, c.period, c.range), c.rows) << c.name;
    // The trends' rows.
    Rows trend_rows;
    Trends trends(0, c.period, c.range, [&](const TrendRow& row) {
      trend_rows.emplace_back(IsoDate(row.period.start), row.period.activity.calls,
                              row.period.days);
    });
    for (const NodeDay& d : c.days) trends.Add(d);
    trends.Finish();
    EXPECT_EQ(trend_rows, c.rows) << c.name;
    // The chart's points over the range's entries, as the chart is given them.
    std::vector<NodeDay> drawn;
    for (const NodeDay& d : c.days) {
      if (d.node == 0 && c.range.Holds(d.day.number)) drawn.push_back(d);
    }
    const std::vector<ChartPoint> points =
        ChartPoints(drawn, c.period, drawn.front().day.number, drawn.back().day.number);
    ASSERT_EQ(points.size(), c.rows.size()) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& [start, calls, days] = c.rows[i];
      EXPECT_DOUBLE_EQ(points[i].per_day[0], static_cast<double>(calls) / days) << c.name;
    }
    // The records up to the range's end: the busiest of the summary's periods from the start.
    Records records(0);
    for (const NodeDay& d : c.days) {
      if (d.day.number <= c.range.to) records.Add(d);
    }
    records.Finish();
    const PeriodRecord& best = c.period == Period::kWeek ? records.Of(0).week : records.Of(0).month;
    EXPECT_EQ(IsoDate(best.start), c.record) << c.name;
    EXPECT_EQ(best.total, c.record_total) << c.name;
  }
}

// The figures roll the node's weeks and months up once, for the records, the
// trends and a caller that shows them: each must get what it would have made
// alone, whatever the range and the trends' period.
TEST(Figures, PeriodsRolledUpOnceGiveWhatEachWouldAlone) {
  using Period::kMonth, Period::kWeek, Period::kYear;
  const DayNumber dec3 = DayNumberOf(2026, 12, 3), dec9 = DayNumberOf(2026, 12, 9);
  struct Case {
    const char* name;
    std::vector<NodeDay> days;
    int node;
    Period trend_period;
    DayRange range;
  } cases[] = {
      {"the crafted board, weeks", CraftedBoard(), 0, kWeek, {}},
      {"node 1, months", CraftedBoard(), 1, kMonth, {}},
      {"to the middle of a week", CraftedBoard(), 0, kWeek, {kBeforeEveryDay, dec9}},
      {"from the middle of a week", CraftedBoard(), 0, kWeek, {dec3, kAfterEveryDay}},
      {"a range inside", CraftedBoard(), 0, kMonth, {dec3, dec9}},
      {"years", CraftedBoard(), 0, kYear, {}},
      // The first day alone in its week and month, and no messages at all: a
      // period of the first day only must not take a record of nothing.
      {"a first day alone, no messages", ALongGap(), 0, kWeek, {}},
      {"the same by months", ALongGap(), 0, kMonth, {}},
      {"a gap over a month's end", GapOverAMonthsEnd(), 0, kMonth, {}},
  };
  using Period3 = std::tuple<DayNumber, int64_t, int64_t, int64_t>;
  auto of = [](const PeriodSummary& p) {
    return Period3{p.start.number, p.activity.calls, p.days, p.entries};
  };
  using Row = std::tuple<DayNumber, int64_t, bool, DayNumber, DayNumber>;
  auto row_of = [](const TrendRow& r) {
    return Row{r.period.start.number, r.period.activity.calls, r.period.partial,
               r.previous ? r.previous->start.number : -1,
               r.year_before ? r.year_before->start.number : -1};
  };
  for (const Case& c : cases) {
    FigureRequest request;
    request.node = c.node;
    request.range = c.range;
    request.trend_period = c.trend_period;
    std::vector<Period3> weeks, months;
    request.whole_weeks = [&](const PeriodSummary& p) { weeks.push_back(of(p)); };
    request.whole_months = [&](const PeriodSummary& p) { months.push_back(of(p)); };
    Figures figures(request);
    // Alone: the records, the trends and the periods each their own.
    Records records(c.node);
    std::vector<Row> rows;
    Trends trends(c.node, c.trend_period, c.range,
                  [&](const TrendRow& r) { rows.push_back(row_of(r)); });
    std::vector<Period3> own_weeks, own_months;
    Rollup week_rollup(kWeek, c.node, false, kBeforeEveryDay, c.range.to,
                       [&](const PeriodSummary& p) { own_weeks.push_back(of(p)); });
    Rollup month_rollup(kMonth, c.node, false, kBeforeEveryDay, c.range.to,
                        [&](const PeriodSummary& p) { own_months.push_back(of(p)); });
    for (const NodeDay& d : c.days) {
      figures.Add(d);
      if (d.day.number <= c.range.to) records.Add(d);
      trends.Add(d);
      week_rollup.Add(d);
      month_rollup.Add(d);
    }
    figures.Finish();
    records.Finish();
    trends.Finish();
    week_rollup.Finish();
    month_rollup.Finish();
    EXPECT_EQ(weeks, own_weeks) << c.name;
    EXPECT_EQ(months, own_months) << c.name;
    std::vector<Row> figure_rows;
    for (const TrendRow& r : figures.Trend()) figure_rows.push_back(row_of(r));
    // The figures keep the latest rows only.
    while (rows.size() > request.trend_rows) rows.erase(rows.begin());
    EXPECT_EQ(figure_rows, rows) << c.name;
    for (int i = 0; i < kCounterCount; ++i) {
      const CounterRecords& shared = figures.AllTime().Of(i);
      const CounterRecords& alone = records.Of(i);
      EXPECT_EQ(shared.day.found, alone.day.found) << c.name << " counter " << i;
      EXPECT_EQ(shared.day.day.day.number, alone.day.day.day.number) << c.name << " counter " << i;
      for (const auto& [a, b] :
           {std::pair{&shared.week, &alone.week}, std::pair{&shared.month, &alone.month}}) {
        EXPECT_EQ(std::tuple(a->found, a->start.number, a->total, a->days, a->days_over),
                  std::tuple(b->found, b->start.number, b->total, b->days, b->days_over))
            << c.name << " counter " << i;
      }
    }
  }
}

}  // namespace
}  // namespace quorvelt
