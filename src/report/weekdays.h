// Average activity per day of the week over a range: every day a node's
// entries cover adds its share to its weekday (missed nights share their
// entry's activity), and each weekday's total is divided by the days of it
// covered. Gives the line a sysop quotes: "Saturdays are our busiest night".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "report/per_day.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

// Monday first, as Weekday() counts.
constexpr const char* kWeekdayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};

class Weekdays {
 public:
  Weekdays(int node, DayRange range) : node_(node), range_(range) {}
  void Add(const NodeDay& day);
  // The average of `counter` on weekday `weekday` (0 Monday), 0 when none
  // of those days is covered.
  double Average(int weekday, int counter) const;
  int64_t DaysCovered(int weekday) const { return days_[static_cast<size_t>(weekday)]; }
  // The weekday with the highest average of `counter`, the earlier in the
  // week on a tie; -1 when no day is covered.
  int Busiest(int counter) const;
  // "Saturdays are our busiest night: 412 calls on average"; empty when no
  // day is covered.
  std::string BusiestLine(int counter) const;

 private:
  int node_;
  DayRange range_;
  std::array<Counters, 7> totals_{};
  std::array<int64_t, 7> days_{};
};

}  // namespace quorvelt
