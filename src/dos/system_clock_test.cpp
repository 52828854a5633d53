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

}  // namespace
}  // namespace quorvelt
