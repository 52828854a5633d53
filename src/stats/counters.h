// The four counters of a board's day, by name, in the order the bulletin
// and the report show them: calls, messages, downloads, uploads. The
// statistics file and the history keep them in another order (messages,
// calls, uploads, downloads); their codecs place each by its name, and so
// does every other filling: a counter set is built with designated
// initializers, and one filled by position does not compile.
#pragma once

#include <cstdint>

namespace quorvelt {

// The refusal of a filling by position: the first member a positional list
// would reach, taking no room and no value.
struct NotByPosition {
  NotByPosition() = default;
  template <typename T>
  NotByPosition(T) = delete;
};

template <typename Count>
struct CountersOf {
  [[no_unique_address]] NotByPosition by_name_only{};
  Count calls = 0;
  Count messages = 0;
  Count downloads = 0;
  Count uploads = 0;
};

// As the statistics file and the history hold them.
using StatsCounters = CountersOf<int32_t>;
// Their sums and differences, which may pass 32 bits.
using Counters = CountersOf<int64_t>;

constexpr int kCounterCount = 4;
constexpr const char* kCounterPlural[kCounterCount] = {"calls", "messages", "downloads", "uploads"};
constexpr const char* kCounterSingular[kCounterCount] = {"call", "message", "download", "upload"};

// The same counters in the wider count.
inline Counters Widened(const StatsCounters& c) {
  return {.calls = c.calls, .messages = c.messages, .downloads = c.downloads, .uploads = c.uploads};
}

// Counter `i` in the order above, for the tables that list all four.
template <typename Count>
Count CounterValue(const CountersOf<Count>& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}
template <typename Count>
Count& CounterValue(CountersOf<Count>& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}

}  // namespace quorvelt
