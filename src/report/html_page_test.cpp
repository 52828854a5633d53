// The page's years, added up from its months: each what a year's roll-up
// of the same days gives, field by field.
#include "report/html_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

// Three years of one node, night by night from 12/20/24 (and one night on
// 11/30/24), with what a year
// must add up: missed nights (one across a year's end), resets, the same
// calls a day in two months (the earlier keeps the year), a night covering
// more days than the busiest, and months with no night at all.
std::vector<NodeDay> ThreeYears() {
  std::vector<DayTotals> entries;
  int32_t calls = 5000, messages = 100;
  uint32_t seed = 7;
  // The first night alone in its month, whose roll-up then covers no day.
  entries.push_back(Entry(0, "11/30/24", calls, messages));
  for (DayNumber d = DayNumberOf(2024, 12, 20); d <= DayNumberOf(2027, 3, 10); ++d) {
    seed = seed * 1103515245u + 12345u;
    const CivilDay day = CivilDayOfNumber(d);
    if (day.year == 2025 && day.month >= 6 && day.month <= 7) continue;  // two months missed
    if (d >= DayNumberOf(2025, 12, 29) && d <= DayNumberOf(2026, 1, 2)) continue;
    // The same busiest night twice, 2025-03-10 and 2025-04-14: 1,200 calls
    // each, after a night recorded.
    const bool busiest = d == DayNumberOf(2025, 3, 10) || d == DayNumberOf(2025, 4, 14);
    const bool before = d + 1 == DayNumberOf(2025, 3, 10) || d + 1 == DayNumberOf(2025, 4, 14);
    if (seed % 11 == 0 && !busiest && !before) continue;  // a night missed now and then
    const bool reset = seed % 97 == 3 && !busiest;
    calls = reset ? 40 : calls + (busiest ? 1200 : static_cast<int32_t>(seed >> 24) % 300);
    messages = reset ? 1 : messages + static_cast<int32_t>(seed >> 20) % 20;
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month, day.day, day.year % 100);
    entries.push_back(Entry(0, text, calls, messages));
  }
  return Reduced(entries);
}

TEST(HtmlPage, YearsAreTheSumsOfTheirMonths) {
  const std::vector<NodeDay> days = ThreeYears();
  struct Case {
    const char* name;
    DayRange range;
  } cases[] = {
      {"the whole history", {}},
      {"from inside a year", {DayNumberOf(2025, 4, 14), kAfterEveryDay}},
      {"to inside a year", {kBeforeEveryDay, DayNumberOf(2026, 1, 1)}},
      {"inside one month", {DayNumberOf(2025, 3, 5), DayNumberOf(2025, 3, 20)}},
  };
  auto fields = [](const PeriodSummary& p) {
    return std::make_tuple(p.start.number, p.node, p.activity.calls, p.activity.messages,
                           p.activity.downloads, p.activity.uploads, p.days, p.entries,
                           p.busiest.day.number, p.busiest.calls, p.busiest.span_days, p.resets,
                           p.gaps, p.first_covered, p.last_entry);
  };
  for (const Case& c : cases) {
    std::vector<PeriodSummary> months, years;
    Rollup month_rollup(Period::kMonth, 0, false, c.range.from, c.range.to,
                        [&](const PeriodSummary& p) { months.push_back(p); });
    Rollup year_rollup(Period::kYear, 0, false, c.range.from, c.range.to,
                       [&](const PeriodSummary& p) { years.push_back(p); });
    for (const NodeDay& d : days) {
      month_rollup.Add(d);
      year_rollup.Add(d);
    }
    month_rollup.Finish();
    year_rollup.Finish();
    const std::vector<PeriodSummary> summed = YearsOfMonths(months);
    ASSERT_EQ(summed.size(), years.size()) << c.name;
    for (size_t i = 0; i < years.size(); ++i) {
      EXPECT_EQ(fields(summed[i]), fields(years[i])) << c.name << ", year " << years[i].start.year;
    }
  }
  // The tie and the resets are there to be added up.
  std::vector<PeriodSummary> years;
  Rollup year_rollup(Period::kYear, 0, false, kBeforeEveryDay, kAfterEveryDay,
                     [&](const PeriodSummary& p) { years.push_back(p); });
  for (const NodeDay& d : days) year_rollup.Add(d);
  year_rollup.Finish();
  ASSERT_EQ(years.size(), 4u);  // 2024 to 2027
  EXPECT_EQ(years[1].busiest.day.number, DayNumberOf(2025, 3, 10));
  int64_t resets = 0;
  for (const PeriodSummary& y : years) resets += y.resets;
  EXPECT_GT(resets, 2);
}

}  // namespace
}  // namespace quorvelt
