// The summary's averages without printf: the same text as "%.1f" gives.
#include "report/formats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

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

TEST(Formats, TheSummarysRowsKeepTheirColumns) {
  PeriodSummary quiet, busy, wide;
  quiet.start = busy.start = wide.start = CivilDayOf(2026, 12, 1);
  busy.node = 12;
  busy.activity = {.calls = 1234, .messages = 56, .downloads = 7, .uploads = 0};
  busy.days = 31;
  busy.busiest = {CivilDayOf(2026, 12, 17), 276, 3};
  busy.resets = 1;
  busy.gaps = 2;
  wide.node = 65535;
  wide.activity = {.calls = 12345678901, .messages = 1, .downloads = 2, .uploads = 3};
  wide.days = 123456;
  wide.busiest = {CivilDayOf(2026, 12, 2), 1234567890, 1};
  for (bool all_nodes : {false, true}) {
    for (const PeriodSummary* p : {&quiet, &busy, &wide}) {
      std::string out;
      SummaryWriter writer(out, Period::kMonth, all_nodes, TextFormat::kTable);
      const size_t header = out.size();
      writer.Add(*p);
      char node[16] = "", line[256];
      if (all_nodes) std::snprintf(node, sizeof node, "%5d ", p->node);
      const bool known = p->busiest.Known();
      std::snprintf(line, sizeof line,
                    "%-10s %s%9lld %9lld %9lld %9lld %5lld %8.1f  %-10s %8s %4s %6lld %4lld\n",
                    "2026-12", node, static_cast<long long>(p->activity.calls),
                    static_cast<long long>(p->activity.messages),
                    static_cast<long long>(p->activity.downloads),
                    static_cast<long long>(p->activity.uploads), static_cast<long long>(p->days),
                    DailyAverage(p->activity.calls, p->days),
                    known ? IsoDate(p->busiest.day).c_str() : "",
                    known ? std::to_string(p->busiest.calls).c_str() : "",
                    known ? std::to_string(p->busiest.span_days).c_str() : "",
                    static_cast<long long>(p->resets), static_cast<long long>(p->gaps));
      EXPECT_EQ(out.substr(header), line);
    }
  }
}

}  // namespace
}  // namespace quorvelt
