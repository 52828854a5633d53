// The dates a chart's axis marks: round dates (days, Mondays, the first of
// a month, the first of a year) spaced so that at most a few fit, and the
// last day always labelled, the round dates too near it losing their label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dates/calendar.h"

namespace quorvelt {

struct DateTick {
  DayNumber number = 0;
  std::string label;  // empty: a mark without a label
};

// Ticks from `first` to `last` (day numbers, first <= last); `most` labels
// at most, the last day's included; `crowded` days: a label nearer the last
// day than that loses its text.
std::vector<DateTick> DateTicks(DayNumber first, DayNumber last, int most, int64_t crowded);

}  // namespace quorvelt
