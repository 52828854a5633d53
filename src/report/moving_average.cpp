/*
 * Keeps a running sum over a ring of seven days and hands the sink the mean for each covered day
 * in the range.
 */
#include "report/moving_average.h"

#include "report/each_counter.h"

namespace quorvelt {

void MovingAverage::Add(const NodeDay& day) {
  if (day.node != node_) return;
  SpreadOverSpan(day, [&](DayNumber day_number, const Counters& share) {
    // Spans follow one another: each covered day comes once, in order.
    Counters& slot = window_[static_cast<size_t>(((day_number % kWindow) + kWindow) % kWindow)];
    // Once full, the slot holds the day seven before, which must leave the sum before it is
    // overwritten.
    if (filled_ == kWindow) {
      EachCounter([&](auto i) { CounterValue(sum_, i) -= CounterValue(slot, i); });
    } else {
      ++filled_;
    }
    slot = share;
    EachCounter([&](auto i) { CounterValue(sum_, i) += CounterValue(share, i); });
    // Days before the range still fill the window that its first means need.
    if (!range_.Holds(day_number)) return;
    std::array<double, kCounterCount> mean{};
    for (int i = 0; i < kCounterCount; ++i) {
      mean[static_cast<size_t>(i)] =
          static_cast<double>(CounterValue(sum_, i)) / static_cast<double>(filled_);
    }
    sink_(day_number, mean);
  });
}

}  // namespace quorvelt
