// A manual clock for tests: a fixed date, and pauses that only advance time.
#pragma once

#include "base/clock.h"

namespace quorvelt {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(CalendarDate today = {12, 25, 1991}) : today_(today) {}
  CalendarDate Today() override { return today_; }
  void PauseTicks(int ticks) override {
    if (ticks > 0) {
      paused_ticks += ticks;
      now_ms += ticks * 55;
    }
  }
  int64_t MonotonicMillis() override { return now_ms; }

  int64_t paused_ticks = 0;
  int64_t now_ms = 0;

 private:
  CalendarDate today_;
};

}  // namespace quorvelt
