// The date, the timer and the passing of time, behind an interface the run
// owns so tests can set them.
#pragma once

#include <cstdint>

namespace quorvelt {

struct CalendarDate {
  int16_t month = 1;
  int16_t day = 1;
  int16_t year = 1980;  // four digits
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date of the operating system.
  virtual CalendarDate Today() = 0;
  // Waits until the PC timer (18.2 ticks a second) has ticked this often.
  virtual void PauseTicks(int ticks) = 0;
  // Milliseconds from an arbitrary start, never going back.
  virtual int64_t MonotonicMillis() = 0;
};

class SystemClock final : public Clock {
 public:
  CalendarDate Today() override;
  void PauseTicks(int ticks) override;
  int64_t MonotonicMillis() override;
};

}  // namespace quorvelt
