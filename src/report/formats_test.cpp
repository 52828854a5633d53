// The summary's averages without printf: the same text as "%.1f" gives.
#include "report/formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

#include "dates/calcdate.h"
#include "report/day_text.h"

namespace quorvelt {
namespace {

// The run's report day and the report's days are two things, and one
// program may know both.
static_assert(!std::is_same_v<ReportDay, CivilDay>);

std::string Printf(int64_t total, int64_t days) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", DailyAverage(total, days));
  return text;
}

std::string Fast(int64_t total, int64_t days) {
  std::string out;
  AppendAverage(out, total, days);
  return out;
}

TEST(Formats, AveragesAsPrintfWritesThem) {
  // Every small quotient, ties between tenths among them (1/4, 3/4, 5/8 ...).
  for (int64_t days = 1; days <= 64; ++days) {
    for (int64_t total = 0; total <= 4000; ++total) {
      ASSERT_EQ(Fast(total, days), Printf(total, days)) << total << " / " << days;
    }
  }
  struct Case {
    int64_t total, days;
  } cases[] = {{0, 0},
               {5, 0},
               {-7, 2},
               {-1, 4},
               {1, 4},
               {3, 4},
               {5, 8},
               {2147483647, 1},
               {2147483647, 3},
               {4294967296, 7},
               {(int64_t{1} << 48) - 1, 3},
               {int64_t{1} << 48, 3},
               {INT64_MAX / 20, 3},
               {INT64_MAX, 1},
               {1000001, 20},
               {999999999999, 40},
               {123456789, 65536}};
  for (const Case& c : cases) {
    EXPECT_EQ(Fast(c.total, c.days), Printf(c.total, c.days)) << c.total << " / " << c.days;
  }
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

// Each row as printf's format lays it out, whichever way it is written: a
// row whose values all fit their columns is filled into blanks laid out
// once, any other the long way. The cases sit on both sides of each
// column's edge, with the averages printf must round and a name too long.
TEST(Formats, TheSummarysRowsKeepTheirColumns) {
  PeriodSummary quiet, busy;
  quiet.start = busy.start = CivilDayOf(2026, 12, 1);
  busy.node = 12;
  busy.activity = {.calls = 1234, .messages = 56, .downloads = 7, .uploads = 0};
  busy.days = 31;
  busy.busiest = {CivilDayOf(2026, 12, 17), 276, 3};
  busy.resets = 1;
  busy.gaps = 2;
  std::vector<PeriodSummary> cases = {quiet, busy};
  auto with = [&](auto change) {
    PeriodSummary p = busy;
    change(p);
    cases.push_back(p);
  };
  with([](PeriodSummary& p) {  // every column past its width
    p.node = 65535;
    p.activity = {.calls = 12345678901, .messages = 1, .downloads = 2, .uploads = 3};
    p.days = 123456;
    p.busiest = {CivilDayOf(2026, 12, 2), 1234567890, 1};
  });
  for (int64_t edge : {int64_t{0}, int64_t{1}}) {  // the widest that fits, then one more
    with([&](PeriodSummary& p) { p.node = static_cast<int>(99999 + edge); });
    with([&](PeriodSummary& p) { p.activity.calls = 99999999 + edge; });
    with([&](PeriodSummary& p) {  // an average its column takes: the calls alone decide
      p.activity.calls = 99999999 + edge;
      p.days = 1000;
    });
    with([&](PeriodSummary& p) { p.activity.messages = 99999999 + edge; });
    with([&](PeriodSummary& p) { p.activity.downloads = 99999999 + edge; });
    with([&](PeriodSummary& p) { p.activity.uploads = 99999999 + edge; });
    with([&](PeriodSummary& p) { p.days = 99999 + edge; });
    with([&](PeriodSummary& p) { p.busiest.calls = 99999999 + edge; });
    with([&](PeriodSummary& p) { p.busiest.span_days = 9999 + edge; });
    with([&](PeriodSummary& p) { p.resets = 999999 + edge; });
    with([&](PeriodSummary& p) { p.gaps = 9999 + edge; });
    with([&](PeriodSummary& p) {  // 999999.9 a day, then 1000000.0
      p.activity.calls = 9999999 + edge;
      p.days = 10;
    });
  }
  for (int64_t n : {int64_t{9}, int64_t{10}, int64_t{99}, int64_t{100}, int64_t{12345678}}) {
    with([&](PeriodSummary& p) {
      p.activity = {.calls = n, .messages = n, .downloads = n, .uploads = n};
      p.resets = p.gaps = n % 10000;
    });
  }
  with([](PeriodSummary& p) { p.activity.messages = -5; });
  with([](PeriodSummary& p) { p.resets = -1; });
  with([](PeriodSummary& p) {  // 0.25 and 0.75: printf's ties
    p.activity.calls = 1;
    p.days = 4;
  });
  with([](PeriodSummary& p) {
    p.activity.calls = 3;
    p.days = 4;
  });
  with([](PeriodSummary& p) { p.days = 0; });
  for (int64_t days : {1, 2, 3, 7}) {  // one day (no division for it) and a few more
    with([&](PeriodSummary& p) { p.days = days; });
    with([&](PeriodSummary& p) {
      p.days = days;
      p.activity.calls = 1235;
    });
  }
  with([](PeriodSummary& p) { p.busiest = BusiestDay{}; });
  for (Period period : {Period::kDay, Period::kWeek, Period::kMonth, Period::kYear}) {
    for (bool all_nodes : {false, true}) {
      for (const PeriodSummary& p : cases) {
        std::string out;
        SummaryWriter writer(out, period, all_nodes, TextFormat::kTable);
        const size_t header = out.size();
        writer.Add(p);
        const std::string name =
            period == Period::kDay ? IsoDate(p.start) : PeriodName(p.start, period);
        char node[16] = "", line[256];
        if (all_nodes) std::snprintf(node, sizeof node, "%5d ", p.node);
        const bool known = p.busiest.Known();
        std::snprintf(line, sizeof line,
                      "%-10s %s%9lld %9lld %9lld %9lld %5lld %8.1f  %-10s %8s %4s %6lld %4lld\n",
                      name.c_str(), node, static_cast<long long>(p.activity.calls),
                      static_cast<long long>(p.activity.messages),
                      static_cast<long long>(p.activity.downloads),
                      static_cast<long long>(p.activity.uploads), static_cast<long long>(p.days),
                      DailyAverage(p.activity.calls, p.days),
                      known ? IsoDate(p.busiest.day).c_str() : "",
                      known ? std::to_string(p.busiest.calls).c_str() : "",
                      known ? std::to_string(p.busiest.span_days).c_str() : "",
                      static_cast<long long>(p.resets), static_cast<long long>(p.gaps));
        EXPECT_EQ(out.substr(header), line) << name << (all_nodes ? " all nodes" : "");
      }
    }
  }
}

// A roll-up's periods written at once are the rows each gives alone, in
// every format: more rows than are laid out as blanks at a time, rows the
// long way among them (a negative, a column too wide, a tie), their names
// made once for the periods of one start and anew when it changes.
TEST(Formats, ThePeriodsOfACallAreTheirRowsOneByOne) {
  std::vector<PeriodSummary> periods;
  for (int i = 0; i < 75; ++i) {
    PeriodSummary p;
    p.start = CivilDayOf(2026, 11, 23 + i / 30);  // three starts
    p.node = i;
    p.activity = {.calls = i * 37, .messages = i % 10, .downloads = i * i, .uploads = 1000 + i};
    p.days = 1 + i % 3;
    p.entries = 1;
    if (i % 4 != 0) p.busiest = {CivilDayOf(2026, 11, 22 + i / 30 + i % 2), i * 37, 1 + i % 3};
    p.resets = i % 2;
    p.gaps = i % 5;
    if (i == 17 || i == 18) p.activity.messages = -3;  // two together, the long way
    if (i == 40) p.activity.calls = 123456789012;      // too wide
    if (i == 41) std::tie(p.activity.calls, p.days) = std::pair{1, 4};  // 0.25: printf's tie
    if (i == 74) p.resets = -1;                                         // the last
    periods.push_back(p);
  }
  for (TextFormat format : {TextFormat::kTable, TextFormat::kCsv, TextFormat::kJson}) {
    for (Period period : {Period::kDay, Period::kWeek}) {
      for (bool all_nodes : {false, true}) {
        const std::string what = std::to_string(static_cast<int>(format)) + " " +
                                 std::to_string(static_cast<int>(period)) +
                                 (all_nodes ? " every node" : "");
        std::string one_by_one, at_once = "head";
        for (const PeriodSummary& p : periods)
          SummaryWriter(one_by_one, period, all_nodes, format, 1).Add(p);
        SummaryWriter(at_once, period, all_nodes, format, 1).Add(periods);
        EXPECT_TRUE(at_once == "head" + one_by_one) << what;
        // And split anywhere, as a batch's end splits a night.
        std::string split = "head";
        SummaryWriter writer(split, period, all_nodes, format, 1);
        writer.Add(std::span(periods).first(17));
        writer.Add(std::span(periods).subspan(17));
        EXPECT_TRUE(split == at_once) << what;
      }
    }
  }
}

// By day, a day's row made from the day is the row of the period a by-day
// roll-up hands on for it, in every format: first days (no activity),
// days after missed nights (a gap, the calls over the span), resets, days
// whose busiest day is their own, rows the long way (a negative, too wide),
// nights of several nodes, split anywhere.
TEST(Formats, ADaysRowIsTheRowOfItsDaysPeriod) {
  std::vector<NodeDay> days;
  for (int i = 0; i < 60; ++i) {
    NodeDay d;
    d.day = CivilDayOf(2026, 11, 20 + i / 4);  // four nodes a night
    d.node = i % 4;
    d.totals = {.calls = 1000 + i, .messages = 7, .downloads = 8, .uploads = 9};
    d.first = i < 4;
    if (!d.first) {
      d.activity = {.calls = i * 13, .messages = i % 3, .downloads = i * i, .uploads = 5};
      d.span_days = 1 + (i % 7 == 0 ? 2 : 0) + (i % 11 == 0 ? 1 : 0);  // 1 to 4 days
      d.reset = i % 5 == 0;
    }
    if (i == 21) d.activity.messages = -4;       // the long way
    if (i == 30) d.activity.calls = 9876543210;  // too wide
    if (i == 33) d.activity.calls = -2;          // no busiest day known
    if (i == 34) d.activity.calls = 0;           // a busiest day of none
    days.push_back(d);
  }
  std::vector<PeriodSummary> periods;
  Rollup rollup(Period::kDay, 2, true, kBeforeEveryDay, kAfterEveryDay,
                [&](const PeriodSummary& p) { periods.push_back(p); });
  for (const NodeDay& d : days) rollup.Add(d);
  rollup.Finish();
  ASSERT_EQ(periods.size(), days.size());
  for (TextFormat format : {TextFormat::kTable, TextFormat::kCsv, TextFormat::kJson}) {
    for (bool all_nodes : {false, true}) {
      const std::string what =
          std::to_string(static_cast<int>(format)) + (all_nodes ? " every node" : "");
      std::string from_periods, from_days, split;
      SummaryWriter(from_periods, Period::kDay, all_nodes, format, 0).Add(periods);
      SummaryWriter(from_days, Period::kDay, all_nodes, format, 0).AddDays(days);
      EXPECT_TRUE(from_days == from_periods) << what << "\n" << from_days << "\n" << from_periods;
      SummaryWriter writer(split, Period::kDay, all_nodes, format, 0);
      writer.AddDays(std::span(days).first(17));
      writer.AddDays(std::span(days).subspan(17));
      EXPECT_TRUE(split == from_periods) << what;
    }
  }
}

// An export's rows are their fields joined, and gathered in a block they
// are the rows made one at a time, whatever their widths: rows of every
// number at its most digits, mixed with short ones, end at every distance
// from the block's edge; a date's text is made once for the rows that
// share it and anew when it changes.
TEST(Formats, ExportRowsInABlockAreTheRowsOneByOne) {
  std::vector<NodeDay> days;
  for (int i = 0; i < 4000; ++i) {
    const int64_t n = i % 3 == 0 ? INT64_MIN : i % 3 == 1 ? INT64_MAX : i;
    const int64_t m = i % 3 == 0 ? INT64_MAX : i % 3 == 1 ? INT64_MIN : -i;
    NodeDay day;
    day.day = CivilDayOf(2026, 1 + i / 5 % 12, 1 + i / 3 % 28);
    day.node = i % 4 == 0 ? 65535 : i;
    day.totals = {.calls = n, .messages = n, .downloads = n, .uploads = n};
    day.first = i % 7 == 0;
    day.activity = {.calls = m, .messages = n, .downloads = m, .uploads = n};
    day.span_days = n;
    day.reset = i % 2 == 0;
    days.push_back(day);
  }
  // Each row as its fields say, joined the plain way.
  std::string expected_csv, expected_json;
  for (size_t i = 0; i < days.size(); ++i) {
    const NodeDay& d = days[i];
    auto or_null = [&d](int64_t n, const char* none) {
      return d.first ? std::string(none) : std::to_string(n);
    };
    expected_csv += IsoDate(d.day) + "," + std::to_string(d.node);
    for (int c = 0; c < kCounterCount; ++c)
      expected_csv += "," + std::to_string(CounterValue(d.totals, c));
    for (int c = 0; c < kCounterCount; ++c)
      expected_csv += "," + or_null(CounterValue(d.activity, c), "");
    expected_csv += "," + or_null(d.span_days, "") + (d.reset ? ",1\r\n" : ",0\r\n");
    expected_json += std::string(i == 0 ? "\n" : ",\n") + "  {\"date\": \"" + IsoDate(d.day) +
                     "\", \"node\": " + std::to_string(d.node);
    for (int c = 0; c < kCounterCount; ++c) {
      expected_json += std::string(", \"") + kCounterPlural[c] +
                       "\": " + std::to_string(CounterValue(d.totals, c));
    }
    for (int c = 0; c < kCounterCount; ++c) {
      expected_json += std::string(", \"") + kCounterPlural[c] +
                       "_day\": " + or_null(CounterValue(d.activity, c), "null");
    }
    expected_json += ", \"span_days\": " + or_null(d.span_days, "null") +
                     (d.reset ? ", \"reset\": true}" : ", \"reset\": false}");
  }
  std::string one_by_one, gathered = "head\r\n";
  for (const NodeDay& day : days) AppendExportCsv(one_by_one, day);
  EXPECT_TRUE(one_by_one == expected_csv);
  AppendExportCsvRows(gathered, days);
  EXPECT_TRUE(gathered == "head\r\n" + one_by_one) << gathered.size() << " bytes";
  for (int64_t first_row : {int64_t{0}, int64_t{7}}) {
    std::string json_one_by_one, json_gathered = "[";
    int64_t row = first_row;
    for (const NodeDay& day : days) AppendExportJson(json_one_by_one, day, row++ == 0);
    AppendExportJsonRows(json_gathered, days, first_row);
    EXPECT_TRUE(json_gathered == "[" + json_one_by_one) << "from row " << first_row;
    if (first_row == 0) {
      EXPECT_TRUE(json_one_by_one == expected_json);
    }
  }
}

}  // namespace
}  // namespace quorvelt
