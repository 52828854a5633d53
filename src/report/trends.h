// Each week, month or year of a range beside the one before it and the
// same period a year before (the week 52 weeks before, so the weekdays
// match; the same month or year of the year before), with the change in
// percent. Periods are compared by activity per day covered, so a period
// still running, or one with missed nights, is compared fairly; days
// covered count each day an entry's span reaches. Rows are handed on as
// their periods close; a year of closed periods is held for the comparison.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "report/counter.h"
#include "report/per_day.h"
#include "report/rollup.h"
#include "report/series.h"

namespace quorvelt {

struct PeriodFigures {
  ReportDay start;
  int64_t last_serial = 0;  // the period's last day
  Counters activity;
  int64_t days = 0;  // days covered
  // The period's days are not all covered: it is still running, or the
  // history began or ended within it.
  bool partial = false;
  double PerDay(int counter) const;
};

struct TrendRow {
  PeriodFigures period;
  std::optional<PeriodFigures> previous, year_before;
};

// The change from `before` to `now` in percent, by activity per day;
// nothing when `before` had none.
std::optional<double> ChangePercent(const PeriodFigures& now, const PeriodFigures& before,
                                    int counter);

class Trends {
 public:
  using Sink = std::function<void(const TrendRow&)>;
  Trends(int node, Period period, DayRange range, Sink sink)
      : node_(node), period_(period), range_(range), sink_(std::move(sink)) {}
  void Add(const NodeDay& day);
  // Closes the open period.
  void Finish();

 private:
  void AddShare(int64_t serial, const Counters& share);
  void Close();
  const PeriodFigures* Closed(int64_t start_serial) const;

  int node_;
  Period period_;
  DayRange range_;
  Sink sink_;
  bool open_ = false;
  PeriodFigures current_;
  std::deque<PeriodFigures> closed_;  // about a year of them, oldest first
};

// The period after the one starting at `start`.
ReportDay NextPeriodStart(const ReportDay& start, Period period);

}  // namespace quorvelt
