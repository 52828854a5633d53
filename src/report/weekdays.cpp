/*
 * Add splits an entry into daily shares and adds each to its weekday's total and day count; the
 * averages are worked out from these two arrays when asked for, so more days can be added at any
 * time.
 */
#include "report/weekdays.h"

#include <cmath>

#include "report/day_text.h"
#include "report/each_counter.h"
#include "report/grouped.h"

namespace quorvelt {

void Weekdays::Add(const NodeDay& day) {
  if (day.node != node_) return;
  SpreadOverSpan(day, [&](DayNumber day_number, const Counters& share) {
    // Tested for each day, not each entry: one of 8 December covering four days still gives three
    // to a range from the 6th.
    if (!range_.Holds(day_number)) return;
    // A weekday is the day's number's alone: no calendar date is needed.
    CivilDay numbered;
    numbered.number = day_number;
    const size_t w = static_cast<size_t>(Weekday(numbered));
    ++days_[w];
    EachCounter([&](auto i) { CounterValue(totals_[w], i) += CounterValue(share, i); });
  });
}

double Weekdays::Average(int weekday, int counter) const {
  const size_t w = static_cast<size_t>(weekday);
  return days_[w] > 0 ? static_cast<double>(CounterValue(totals_[w], counter)) /
                            static_cast<double>(days_[w])
                      : 0.0;
}

int Weekdays::Busiest(int counter) const {
  int best = -1;
  for (int w = 0; w < 7; ++w) {
    // Without this skip an uncovered Monday would be taken as the first best, and -1 would never
    // be returned.
    if (days_[static_cast<size_t>(w)] == 0) continue;
    if (best < 0 || Average(w, counter) > Average(best, counter)) best = w;
  }
  return best;
}

std::string Weekdays::BusiestLine(int counter) const {
  const int w = Busiest(counter);
  if (w < 0) return "";
  // Halves round away from zero, so 22.5 reads as 23.
  return std::string(kWeekdayNames[w]) +
         "s are our busiest night: " + Grouped(std::llround(Average(w, counter))) + " " +
         kCounterPlural[counter] + " on average";
}

}  // namespace quorvelt
