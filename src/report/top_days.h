// The N busiest days of a range per counter, ranked by activity per day of
// the entry's span (an entry after missed nights with its span), the
// earlier day first on a tie. Holds N entries per counter.
#pragma once

#include <array>
#include <vector>

#include "report/per_day.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

class TopDays {
 public:
  static constexpr int kMost = 1000;  // what --top takes
  TopDays(int node, DayRange range, int n)
      : node_(node), range_(range), n_(n < 0 ? 0 : static_cast<size_t>(n)) {}
  void Add(const NodeDay& day);
  // Busiest first.
  const std::vector<NodeDay>& Of(int counter) const { return top_[static_cast<size_t>(counter)]; }

 private:
  int node_;
  DayRange range_;
  size_t n_;
  std::array<std::vector<NodeDay>, kCounterCount> top_;
};

}  // namespace quorvelt
