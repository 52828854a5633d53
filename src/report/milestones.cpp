/*
 * Follows one node's running counts and records the thresholds they pass inside a date range. The
 * first of the node's days fed in only sets the starting counts and next thresholds; later ones
 * add their activity, and one day may pass several. Counting goes on outside the range too, so a
 * milestone's number does not depend on where the range begins.
 */
#include "report/milestones.h"

#include <algorithm>

#include "report/each_counter.h"
#include "report/grouped.h"

namespace quorvelt {

int64_t NextMilestone(int64_t count) {
  // Strictly above `count`: 1,000 gives 10,000, and 2,000,000 gives 3,000,000.
  for (int64_t m : {1000, 10000, 100000, 1000000}) {
    if (count < m) return m;
  }
  return (count / 1000000 + 1) * 1000000;
}

std::string MilestoneText(const Milestone& m) {
  std::string text = "The " + Grouped(m.number) + "th " + kCounterSingular[m.counter] + " came ";
  if (m.span_days > 1) {
    return text + "between " + BulletinDate(CivilDayOfNumber(m.day.number - m.span_days + 1)) +
           " and " + BulletinDate(m.day);
  }
  return text + "on " + BulletinDate(m.day);
}

void Milestones::Add(const NodeDay& day) {
  if (day.node != node_) return;
  if (!started_) {
    // What the counters held before the history began has no date.
    started_ = true;
    count_ = day.totals;
    for (int i = 0; i < kCounterCount; ++i) {
      next_[static_cast<size_t>(i)] = NextMilestone(CounterValue(count_, i));
    }
    return;
  }
  if (day.first) return;
  EachCounter([&](auto i) {
    int64_t& count = CounterValue(count_, i);
    int64_t& next = next_[static_cast<size_t>(i)];
    count += CounterValue(day.activity, i);
    while (count >= next) {
      // Millions past the latest ten kept are counted, not walked: a
      // hostile history may add billions a night.
      if (next >= 1000000 && (count - next) / 1000000 >= static_cast<int64_t>(kKept)) {
        // With `next` at 1,000,000 and `count` at 15,500,000 this is 14 + 1 - 10 = 5: `next` moves
        // to 6,000,000 and the loop walks the last ten.
        const int64_t skipped = (count - next) / 1000000 + 1 - static_cast<int64_t>(kKept);
        if (range_.Holds(day.day.number)) dropped_[static_cast<size_t>(i)] += skipped;
        next += skipped * 1000000;
      }
      if (range_.Holds(day.day.number)) {
        std::vector<Milestone>& kept = kept_[static_cast<size_t>(i)];
        if (kept.size() == kKept) {
          kept.erase(kept.begin());
          ++dropped_[static_cast<size_t>(i)];
        }
        kept.push_back({i, next, day.day, day.span_days});
      }
      next = NextMilestone(next);
    }
  });
}

std::vector<Milestone> Milestones::Crossed() const {
  std::vector<Milestone> all;
  for (const auto& kept : kept_) all.insert(all.end(), kept.begin(), kept.end());
  // Stable, so milestones of one day stay in counter order and, within a counter, in rising order.
  std::stable_sort(all.begin(), all.end(), [](const Milestone& a, const Milestone& b) {
    return a.day.number < b.day.number;
  });
  return all;
}

}  // namespace quorvelt
