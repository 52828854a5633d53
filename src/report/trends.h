// Each week, month or year of a range beside the one before it and the
// same period a year before (the week 52 weeks before, so the weekdays
// match; the same month or year of the year before), with the change in
// percent. The periods are the summary's (Rollup): an entry counts wholly
// in the period of its date with every day its span covers, and a row holds
// only the range's entries, so it shows what `summary` shows for it; the
// periods it is compared with are whole, up to the range's end. Periods are
// compared by activity per day covered, so a period still running, or one
// with missed nights, is compared fairly. Rows are handed on as their
// periods close; a year of closed periods is held for the comparison.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "report/per_day.h"
#include "report/rollup.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

struct PeriodFigures {
  CivilDay start;
  DayNumber last_number = 0;  // the period's last day
  Counters activity;
  int64_t days = 0;  // days covered
  // The period's own days are not all counted in it: it is still running,
  // the range or the history begins or ends within it, or nights missed at
  // its end count in the next period's first entry.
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
  // With `whole_given`, the whole periods (every day of the node up to the
  // range's end) are not rolled up here but handed in by AddWhole before
  // the day that closes them is added.
  Trends(int node, Period period, DayRange range, Sink sink, bool whole_given = false);
  Trends(const Trends&) = delete;  // the rollups' sinks hold `this`
  Trends& operator=(const Trends&) = delete;
  void Add(const NodeDay& day);
  void AddWhole(const PeriodSummary& p);
  // Closes the open period.
  void Finish();

 private:
  PeriodFigures FiguresOf(const PeriodSummary& p) const;
  void Keep(const PeriodSummary& p);
  void Row(const PeriodSummary& p);
  void Whole(const PeriodSummary& p);
  const PeriodFigures* Closed(DayNumber start_number) const;

  Period period_;
  Sink sink_;
  bool whole_given_;
  bool rows_of_whole_;  // a range from the history's start: its periods are the whole ones
  Rollup whole_;        // every period up to the range's end, to compare with
  Rollup ranged_;       // the range's entries: the rows
  std::deque<PeriodFigures> closed_;  // about a year of them, oldest first
};

// The period after the one starting at `start`.
CivilDay NextPeriodStart(const CivilDay& start, Period period);

}  // namespace quorvelt
