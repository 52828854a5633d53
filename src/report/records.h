// A node's all-time records per counter: the busiest day (by activity per
// day of the entry's span), the busiest week (Monday to Sunday) and the
// busiest month, each with its date. Weeks and months are the summary's
// periods (Rollup): an entry after missed nights counts wholly in the period
// of its date, so the records name the figures `summary` shows. A period
// holding missed nights of the one before (more days covered than its own)
// competes by what it holds a day over its own length, so a gap does not win
// by adding them up. Fed the node's days in date order; holds only the open
// week and month.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "report/rollup.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

struct DayRecord {
  bool found = false;
  NodeDay day;  // the entry: its date, span and activity
};

struct PeriodRecord {
  bool found = false;
  CivilDay start;  // the Monday, or the first of the month
  int64_t total = 0;
  int64_t days = 0;       // days covered
  int64_t days_over = 0;  // the days covered when more than the period's own, else 0
  int64_t own_days = 0;   // the period's own length: 7, or its month's days
};

// The record's total as the summary's row has it, with the days it covers when
// they reach into the period before: "2,500", "11,000 in 27 days".
std::string PeriodRecordFigure(const PeriodRecord& record);

struct CounterRecords {
  DayRecord day;
  PeriodRecord week, month;
};

class Records {
 public:
  // With `periods_given`, the weeks and months are not rolled up here but
  // handed in by AddPeriod from a roll-up of every day of the node up to
  // the same end (a caller that rolls them up anyway does it once).
  explicit Records(int node, bool periods_given = false);
  Records(const Records&) = delete;  // the rollups' sinks hold `this`
  Records& operator=(const Records&) = delete;
  void Add(const NodeDay& day);
  // A week or month of the node as it closes, first day included; one that
  // holds only the node's first day covers none and competes for nothing.
  void AddPeriod(const PeriodSummary& period, Period kind);
  // Closes the open week and month.
  void Finish();
  const CounterRecords& Of(int counter) const { return records_[static_cast<size_t>(counter)]; }

 private:
  void Close(const PeriodSummary& period, bool week);

  int node_;
  bool periods_given_;
  Rollup week_, month_;
  std::array<CounterRecords, kCounterCount> records_;
};

}  // namespace quorvelt
