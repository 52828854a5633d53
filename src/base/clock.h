// The date, the timer and the passing of time, behind an interface the run
// owns so tests can set them.
#pragma once

#include <cstdint>

namespace quorvelt {

// The PC timer ticks 1193182 / 65536 (about 18.2) times a second; a wait
// of one second is 18 ticks, as the DOS program counted them.
constexpr int kTicksPerSecond = 18;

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
  // Waits until the PC timer has ticked this often.
  virtual void PauseTicks(int ticks) = 0;
  // Milliseconds from an arbitrary start, never going back.
  virtual int64_t MonotonicMillis() = 0;
};

}  // namespace quorvelt
