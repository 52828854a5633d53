// What one reduced day gives each of the days it covers. A day after missed
// nights holds their activity too: it is spread over its span, the same
// share each day (the odd units to the latest days, so the sum is exact),
// and ranked by its activity per day of the span.
#pragma once

#include <cstdint>

#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

// The days a figure looks at, by day_number, both ends included.
struct DayRange {
  DayNumber from = kBeforeEveryDay, to = kAfterEveryDay;
  bool Holds(DayNumber day_number) const { return day_number >= from && day_number <= to; }
};

// Calls `each(day_number, share)` for every day `day` covers, oldest first, with
// that day's share of the activity. A node's first day covers none.
template <typename Each>
void SpreadOverSpan(const NodeDay& day, Each&& each) {
  if (day.first || day.span_days < 1) return;
  // Most days cover only themselves: no division to share them out.
  if (day.span_days == 1) {
    each(day.day.number, day.activity);
    return;
  }
  const int64_t span = day.span_days;
  Counters base, odd;
  for (int i = 0; i < kCounterCount; ++i) {
    const int64_t a = CounterValue(day.activity, i);
    CounterValue(base, i) = a / span;
    CounterValue(odd, i) = a % span;  // the sign of a
  }
  for (int64_t k = 0; k < span; ++k) {
    Counters share = base;
    const int64_t from_end = span - k;  // 1 for the entry's own day
    for (int i = 0; i < kCounterCount; ++i) {
      const int64_t r = CounterValue(odd, i);
      if (r > 0 && from_end <= r) ++CounterValue(share, i);
      if (r < 0 && from_end <= -r) --CounterValue(share, i);
    }
    each(day.day.number - span + 1 + k, share);
  }
}

// Activity per day of the span.
double PerDay(const NodeDay& day, int counter);
// True when `a` had more of `counter` per day of its span than `b`. Exact:
// activity and span both fit well within 64 bits when multiplied. Inline:
// the node table asks it of every day of every node.
inline bool BusierThan(const NodeDay& a, const NodeDay& b, int counter) {
  return CounterValue(a.activity, counter) * b.span_days >
         CounterValue(b.activity, counter) * a.span_days;
}

}  // namespace quorvelt
