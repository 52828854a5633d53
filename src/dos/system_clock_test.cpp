#include "dos/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorvelt {
namespace {

// The renderer's clock is the system's monotonic clock in milliseconds: each
// reading lies between two readings of the steady clock around it and none
// goes back, within a second or across one.
TEST(SystemClock, MonotonicMillisFollowTheSteadyClock) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  auto steady = [] {
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
  SystemClock clock;
  const int64_t start = steady();
  int64_t last = clock.MonotonicMillis();
  // Readings over a little more than a second of the clock's own time.
  for (int64_t after = start; after - start <= 1100;) {
    const int64_t before = steady();
    const int64_t now = clock.MonotonicMillis();
    after = steady();
    ASSERT_GE(now, last);
    ASSERT_GE(now, before);
    ASSERT_LE(now, after);
    last = now;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

// A pause lasts at least its ticks of the PC timer (65536 / 1193182 s
// each) by the steady clock; a busy machine can only make it longer.
TEST(SystemClock, APauseLastsItsTicks) {
  SystemClock clock;
  for (int ticks : {0, 1, 3}) {
    const auto start = std::chrono::steady_clock::now();
    clock.PauseTicks(ticks);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(took).count(),
              static_cast<int64_t>(ticks) * 65536 * 1000000 / 1193182)
        << ticks << " ticks";
  }
}

}  // namespace
}  // namespace quorvelt
