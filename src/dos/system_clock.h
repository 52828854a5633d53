// The host's clock: the local date, the PC timer's pauses, a monotonic clock.
#pragma once

#include "base/clock.h"

namespace quorvelt {

class SystemClock final : public Clock {
 public:
  CalendarDate Today() override;
  void PauseTicks(int ticks) override;
  int64_t MonotonicMillis() override;
};

}  // namespace quorvelt
