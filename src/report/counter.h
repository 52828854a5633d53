// The four counters of a day by number, as the report's tables list them:
// calls, messages, downloads, uploads.
#pragma once

#include <cstdint>

#include "report/series.h"

namespace quorvelt {

constexpr int kCounterCount = 4;
constexpr const char* kCounterPlural[kCounterCount] = {"calls", "messages", "downloads", "uploads"};
constexpr const char* kCounterSingular[kCounterCount] = {"call", "message", "download", "upload"};

inline int64_t CounterValue(const Counters& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}
inline int64_t& CounterValue(Counters& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}

}  // namespace quorvelt
