#include "report/top_days.h"

#include <algorithm>

#include "report/each_counter.h"

namespace quorvelt {

void TopDays::Add(const NodeDay& day) {
  if (n_ == 0 || day.node != node_ || day.first || !range_.Holds(day.day.number)) return;
  EachCounter([&](auto i) {
    std::vector<NodeDay>& top = top_[static_cast<size_t>(i)];
    // Most days rank below the last kept: one comparison turns them away.
    if (top.size() >= n_ && !BusierThan(day, top.back(), i)) return;
    // Days come in date order: a day goes after every one as busy as it.
    auto at = std::find_if(top.begin(), top.end(),
                           [&](const NodeDay& kept) { return BusierThan(day, kept, i); });
    if (at == top.end() && top.size() >= n_) return;
    top.insert(at, day);
    if (top.size() > n_) top.pop_back();
  });
}

}  // namespace quorvelt
