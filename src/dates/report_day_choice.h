// Which day a run reports on: the one before the system date (the night
// just ended, the usual run after midnight) or the system date itself.
#pragma once

#include <cstdint>

namespace quorvelt {

enum class ReportDayChoice : uint8_t { kDayBefore, kSystemDate };

}  // namespace quorvelt
