// A node's all-time records per counter: the busiest day (by activity per
// day of the entry's span), the busiest week (Monday to Sunday) and the
// busiest month, each with its date. Weeks and months add up the days'
// shares, so missed nights count in the week they fell in. Fed the node's
// days in date order; holds only the open week and month.
#pragma once

#include <array>
#include <cstdint>

#include "report/counter.h"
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
  explicit Records(int node) : node_(node) {}
  void Add(const NodeDay& day);
  // Closes the open week and month.
  void Finish();
  const CounterRecords& Of(int counter) const { return records_[static_cast<size_t>(counter)]; }

 private:
  struct Open {
    bool open = false;
    int64_t start = 0, end = 0;  // serials, both included
    Counters total;
  };
  void AddShare(int64_t serial, const Counters& share);
  void Close(Open& open, bool week);

  int node_;
  Open week_, month_;
  std::array<CounterRecords, kCounterCount> records_;
};

}  // namespace quorvelt
