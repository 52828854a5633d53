// The chart's points: one a day over a short range, else one a week, a
// month or a year, whichever first keeps the points apart, or the period
// asked for. A point is the period's activity a day over the days covered,
// so a partial period is not drawn low. A day's point is each covered day's
// share (missed nights share their entry's, drawn across them); a longer
// period's is the summary's (Rollup): an entry counts wholly in the period
// of its date, with the days it covers, so the chart shows `summary`'s
// calls a day.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "report/rollup.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

// The finest period whose points over `first`..`last` number at most `most`.
Period ChartPeriod(DayNumber first, DayNumber last, int most);

struct ChartPoint {
  DayNumber start = 0, end = 0;  // the days drawn, both included
  std::array<double, kCounterCount> per_day{};
  bool gap = false;    // it holds nights without an entry
  bool reset = false;  // it holds a reset
};

// The points of `days` (one node's, oldest first) from `first` to `last`.
std::vector<ChartPoint> ChartPoints(const std::vector<NodeDay>& days, Period period,
                                    DayNumber first, DayNumber last);

}  // namespace quorvelt
