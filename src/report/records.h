// A node's all-time records per counter: the busiest day (by activity per
// day of the entry's span), the busiest week (Monday to Sunday) and the
// busiest month, each with its date. Weeks and months are the summary's
// periods (Rollup): an entry after missed nights counts wholly in the period
// of its date, so the records name the figures `summary` shows. Fed the
// node's days in date order; holds only the open week and month.
#pragma once

#include <array>
#include <cstdint>

#include "report/counter.h"
#include "report/rollup.h"
#include "report/series.h"

namespace quorvelt {

struct DayRecord {
  bool found = false;
  NodeDay day;  // the entry: its date, span and activity
};

struct PeriodRecord {
  bool found = false;
  ReportDay start;  // the Monday, or the first of the month
  int64_t total = 0;
};

struct CounterRecords {
  DayRecord day;
  PeriodRecord week, month;
};

class Records {
 public:
  explicit Records(int node);
  Records(const Records&) = delete;  // the rollups' sinks hold `this`
  Records& operator=(const Records&) = delete;
  void Add(const NodeDay& day);
  // Closes the open week and month.
  void Finish();
  const CounterRecords& Of(int counter) const { return records_[static_cast<size_t>(counter)]; }

 private:
  void Close(const PeriodSummary& period, bool week);

  int node_;
  Rollup week_, month_;
  std::array<CounterRecords, kCounterCount> records_;
};

}  // namespace quorvelt
