#include "report/per_day.h"

namespace quorvelt {

double PerDay(const NodeDay& day, int counter) {
  if (day.first || day.span_days < 1) return 0.0;
  return static_cast<double>(CounterValue(day.activity, counter)) /
         static_cast<double>(day.span_days);
}

bool BusierThan(const NodeDay& a, const NodeDay& b, int counter) {
  // Exact: activity and span both fit well within 64 bits when multiplied.
  return CounterValue(a.activity, counter) * b.span_days >
         CounterValue(b.activity, counter) * a.span_days;
}

}  // namespace quorvelt
