/*
 * Averages an entry's activity over its span, giving 0.0 when it covers no day.
 */
#include "report/per_day.h"

namespace quorvelt {

double PerDay(const NodeDay& day, int counter) {
  if (day.first || day.span_days < 1) return 0.0;
  return static_cast<double>(CounterValue(day.activity, counter)) /
         static_cast<double>(day.span_days);
}

}  // namespace quorvelt
