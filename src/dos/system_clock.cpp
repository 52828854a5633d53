/*
 * Answers each clock question with one system call and keeps no state between calls.
 */
#include "dos/system_clock.h"

#include <time.h>

namespace quorvelt {

CalendarDate SystemClock::Today() {
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 become January 2024.
  return {static_cast<int16_t>(local.tm_mon + 1), static_cast<int16_t>(local.tm_mday),
          static_cast<int16_t>(local.tm_year + 1900)};
}

void SystemClock::PauseTicks(int ticks) {
  if (ticks <= 0) return;
  // The PC timer runs at 1193182 / 65536 ticks a second.
  int64_t nanos = static_cast<int64_t>(ticks) * 65536LL * 1000000000LL / 1193182LL;
  struct timespec wait = {static_cast<time_t>(nanos / 1000000000LL),
                          static_cast<long>(nanos % 1000000000LL)};
  // A signal ends the sleep early with the unslept time left in wait, so the loop sleeps only the
  // rest.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

int64_t SystemClock::MonotonicMillis() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace quorvelt
