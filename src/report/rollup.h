// Activity rolled up by day, week (Monday to Sunday), month or year, for one
// node at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/series.h"

namespace quorvelt {

enum class Period : uint8_t { kDay, kWeek, kMonth, kYear };

// The first day of the period that holds `day`.
ReportDay PeriodStart(const ReportDay& day, Period period);
// A short name of the period: 2026-12-21, 2026-W52 (the week's Monday's
// ISO week), 2026-12 or 2026.
std::string PeriodName(const ReportDay& start, Period period);

struct PeriodSummary {
  ReportDay start;
  int node = 0;
  Counters activity;
  int64_t days = 0;     // days the activity covers (gaps included)
  int64_t entries = 0;  // days with an entry
  ReportDay busiest_day;
  int64_t busiest_calls = -1;  // -1: no day with activity yet
  int64_t resets = 0;
  int64_t gaps = 0;  // days with an entry after days without one
};

// Average per day of one counter over the days covered; 0 when none are.
double DailyAverage(int64_t total, int64_t days);

// Collects the periods of the selected nodes from the reduced days.
class Rollup {
 public:
  Rollup(Period period, int node, bool all_nodes, int64_t from_serial, int64_t to_serial)
      : period_(period), node_(node), all_nodes_(all_nodes), from_(from_serial), to_(to_serial) {}
  void Add(const NodeDay& day);
  // By node, then by period.
  std::vector<PeriodSummary> Periods() const;

 private:
  Period period_;
  int node_;
  bool all_nodes_;
  int64_t from_, to_;
  std::map<std::pair<int, int64_t>, PeriodSummary> periods_;
};

}  // namespace quorvelt
