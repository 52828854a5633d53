#include "report/rollup.h"

#include <cstdio>

namespace quorvelt {

ReportDay PeriodStart(const ReportDay& day, Period period) {
  switch (period) {
    case Period::kDay:
      return day;
    case Period::kWeek:
      return ReportDayFromSerial(day.serial - Weekday(day));
    case Period::kMonth:
      return ReportDayFromCivil(day.year, day.month, 1);
    case Period::kYear:
      return ReportDayFromCivil(day.year, 1, 1);
  }
  return day;
}

std::string PeriodName(const ReportDay& start, Period period) {
  char text[24];
  switch (period) {
    case Period::kDay:
      return IsoDate(start);
    case Period::kWeek: {
      // ISO 8601: the week belongs to the year of its Thursday.
      ReportDay thursday = ReportDayFromSerial(start.serial + 3);
      ReportDay first = ReportDayFromCivil(thursday.year, 1, 1);
      int week = static_cast<int>((thursday.serial - first.serial) / 7 + 1);
      std::snprintf(text, sizeof text, "%04d-W%02d", thursday.year, week);
      return text;
    }
    case Period::kMonth:
      std::snprintf(text, sizeof text, "%04d-%02d", start.year, start.month);
      return text;
    case Period::kYear:
      std::snprintf(text, sizeof text, "%04d", start.year);
      return text;
  }
  return IsoDate(start);
}

double DailyAverage(int64_t total, int64_t days) {
  return days > 0 ? static_cast<double>(total) / static_cast<double>(days) : 0.0;
}

void Rollup::Add(const NodeDay& day) {
  if (!all_nodes_ && day.node != node_) return;
  if (day.day.serial < from_ || day.day.serial > to_) return;
  const ReportDay start = PeriodStart(day.day, period_);
  PeriodSummary& p = periods_[{day.node, start.serial}];
  if (p.entries == 0) {
    p.start = start;
    p.node = day.node;
  }
  ++p.entries;
  if (day.first) return;
  p.activity.calls += day.activity.calls;
  p.activity.messages += day.activity.messages;
  p.activity.downloads += day.activity.downloads;
  p.activity.uploads += day.activity.uploads;
  p.days += day.span_days;
  if (day.reset) ++p.resets;
  if (day.span_days > 1) ++p.gaps;
  if (day.activity.calls > p.busiest_calls) {
    p.busiest_calls = day.activity.calls;
    p.busiest_day = day.day;
  }
}

std::vector<PeriodSummary> Rollup::Periods() const {
  std::vector<PeriodSummary> out;
  out.reserve(periods_.size());
  for (const auto& [key, summary] : periods_) out.push_back(summary);
  return out;
}

}  // namespace quorvelt
