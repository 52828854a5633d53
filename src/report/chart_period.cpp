/*
 * Picks a chart's period and turns one node's days, oldest first, into points of average activity
 * a day. Week, month and year points come from a Rollup that reports each period through a
 * callback. Daily points are built here instead, by spreading every entry over the days it covers
 * and closing one point before the next is opened.
 */
#include "report/chart_period.h"

#include <algorithm>

#include "report/per_day.h"
#include "report/trends.h"

namespace quorvelt {

Period ChartPeriod(DayNumber first, DayNumber last, int most) {
  const int64_t days = last - first + 1;
  for (Period p : {Period::kDay, Period::kWeek, Period::kMonth}) {
    // A month counts as 30 days. With `most` at 300, 2,094 days need 300 + 1 weeks, which is too
    // many, then 70 + 1 months, which fit.
    const int64_t length = p == Period::kDay ? 1 : p == Period::kWeek ? 7 : 30;
    // Partial periods at either end add up to two.
    if ((days + length - 1) / length + (p == Period::kDay ? 0 : 1) <= most) return p;
  }
  // The fallback is not checked against `most`, so a very long range can exceed it.
  return Period::kYear;
}

namespace {

std::vector<ChartPoint> PeriodPoints(const std::vector<NodeDay>& days, Period period,
                                     DayNumber first, DayNumber last) {
  std::vector<ChartPoint> points;
  Rollup rollup(period, 0, true, first, last, [&](const PeriodSummary& p) {
    if (p.days == 0) return;  // a node's first entry alone covers no day
    ChartPoint point;
    // The latest of the three dates, so the point does not begin before its period, the range or
    // the first day covered.
    point.start = std::max({p.start.number, first, p.first_covered});
    point.end = p.last_entry;
    for (int i = 0; i < kCounterCount; ++i) {
      point.per_day[static_cast<size_t>(i)] = DailyAverage(CounterValue(p.activity, i), p.days);
    }
    point.gap = p.gaps > 0;
    point.reset = p.resets > 0;
    points.push_back(point);
  });
  for (const NodeDay& d : days) rollup.Add(d);
  rollup.Finish();
  return points;
}

}  // namespace

std::vector<ChartPoint> ChartPoints(const std::vector<NodeDay>& days, Period period,
                                    DayNumber first, DayNumber last) {
  if (period != Period::kDay) return PeriodPoints(days, period, first, last);
  std::vector<ChartPoint> points;
  std::array<int64_t, kCounterCount> sums{};
  int64_t covered = 0, open_end = 0;
  // Writes into the newest point, so it has to run before the next push_back. With nothing covered
  // it returns early, as `points` may still be empty.
  auto close = [&] {
    if (covered == 0) return;
    for (int i = 0; i < kCounterCount; ++i) {
      points.back().per_day[static_cast<size_t>(i)] =
          static_cast<double>(sums[static_cast<size_t>(i)]) / static_cast<double>(covered);
    }
    sums = {};
    covered = 0;
  };
  for (const NodeDay& d : days) {
    SpreadOverSpan(d, [&](DayNumber day_number, const Counters& share) {
      if (day_number < first || day_number > last) return;
      if (covered == 0 || day_number > open_end) {
        close();
        const CivilDay start = PeriodStart(CivilDayOfNumber(day_number), period);
        open_end = NextPeriodStart(start, period).number - 1;
        points.push_back({day_number, day_number, {}, false, false});
      }
      ChartPoint& p = points.back();
      p.end = day_number;
      p.gap = p.gap || (d.span_days > 1);
      // The gap flag goes on each day of a long span, the reset only on the entry's own date.
      p.reset = p.reset || (d.reset && day_number == d.day.number);
      ++covered;
      for (int i = 0; i < kCounterCount; ++i) {
        sums[static_cast<size_t>(i)] += CounterValue(share, i);
      }
    });
  }
  // No later day arrives to close the last point.
  close();
  return points;
}

}  // namespace quorvelt
