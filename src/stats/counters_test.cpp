#include "stats/counters.h"

#include <gtest/gtest.h>

#include "stats/day_totals.h"

namespace quorvelt {
namespace {

// The files hold the counters in another order than they are named in, so
// a list by position would put them in the wrong places: it does not compile.
template <typename T>
concept FilledByPosition = requires {
  T{1, 2, 3, 4};
};
template <typename T>
concept RecordFilledByPosition = requires {
  T{0, 4376, 1, 2, 3, 4};
};
static_assert(!FilledByPosition<StatsCounters>);
static_assert(!FilledByPosition<Counters>);
static_assert(!RecordFilledByPosition<DayTotals>);
static_assert(sizeof(StatsCounters) == 4 * sizeof(int32_t), "the refusal takes no room");

TEST(Counters, ByNumberInTheBulletinsOrder) {
  Counters c{.calls = 1, .messages = 2, .downloads = 3, .uploads = 4};
  for (int i = 0; i < kCounterCount; ++i) EXPECT_EQ(CounterValue(c, i), i + 1) << kCounterPlural[i];
  CounterValue(c, 2) = 30;
  EXPECT_EQ(c.downloads, 30);
  const Counters wide = Widened({.calls = INT32_MAX, .messages = -1, .uploads = INT32_MIN});
  EXPECT_EQ(wide.calls + 1, int64_t{INT32_MAX} + 1);
  EXPECT_EQ(wide.messages, -1);
  EXPECT_EQ(wide.downloads, 0);
  EXPECT_EQ(wide.uploads, INT32_MIN);
}

}  // namespace
}  // namespace quorvelt
