// A moving average of a node's daily activity: for each day its entries
// cover, the mean of that day's share and those of the days before it in
// the window (fewer at the start of the history). Days come from the
// entries' spans, so a window over missed nights averages their shares.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "report/per_day.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

class MovingAverage {
 public:
  static constexpr int kWindow = 7;
  // `mean[i]` is counter i's mean over the window ending on `day_number`.
  using Sink =
      std::function<void(DayNumber day_number, const std::array<double, kCounterCount>& mean)>;
  MovingAverage(int node, DayRange range, Sink sink)
      : node_(node), range_(range), sink_(std::move(sink)) {}
  void Add(const NodeDay& day);

 private:
  int node_;
  DayRange range_;
  Sink sink_;
  std::array<Counters, kWindow> window_{};
  int64_t filled_ = 0;  // days in the window
  Counters sum_;
};

}  // namespace quorvelt
