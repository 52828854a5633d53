#include <windows.h>

#include "dos/system_clock.h"

namespace quorvelt {

CalendarDate SystemClock::Today() {
  // The local date as Windows keeps it, time zone included.
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {static_cast<int16_t>(now.wMonth), static_cast<int16_t>(now.wDay),
          static_cast<int16_t>(now.wYear)};
}

void SystemClock::PauseTicks(int ticks) {
  if (ticks <= 0) return;
  // The PC timer runs at 1193182 / 65536 ticks a second.
  Sleep(static_cast<DWORD>(static_cast<int64_t>(ticks) * 65536LL * 1000LL / 1193182LL));
}

int64_t SystemClock::MonotonicMillis() { return static_cast<int64_t>(GetTickCount64()); }

}  // namespace quorvelt
