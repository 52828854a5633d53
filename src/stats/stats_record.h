// One record of PCBoard's PCBSTATS.DAT: fixed 77 bytes, no header.
//   offset  0  54 bytes  text field (the caller); in use when it holds "("
//   offset 54   6 bytes  the time of the last call (not read)
//   offset 60  int32     messages
//   offset 64  int32     calls
//   offset 68  int32     uploads
//   offset 72  int32     downloads (all little-endian)
//   offset 76   1 byte   (not read)
// The one home of this layout: the reader, the test fixtures and the board
// maker all go through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "stats/counters.h"

namespace quorvelt {

constexpr int16_t kStatsRecordSize = 77;
constexpr int kStatsTextSize = 54;

inline bool StatsRecordInUse(const char* record) {
  return std::memchr(record, '(', kStatsTextSize) != nullptr;
}

inline StatsCounters DecodeStatsCounters(const char* record) {
  return {.calls = GetLe32(record + 64),
          .messages = GetLe32(record + 60),
          .downloads = GetLe32(record + 72),
          .uploads = GetLe32(record + 68)};
}

// The 77 bytes of a record: the text and time cut to their fields, NUL-padded.
inline std::string EncodeStatsRecord(std::string_view text, std::string_view time,
                                     const StatsCounters& c) {
  std::string r(kStatsRecordSize, '\0');
  r.replace(0, std::min<size_t>(text.size(), kStatsTextSize), text.substr(0, kStatsTextSize));
  r.replace(kStatsTextSize, std::min<size_t>(time.size(), 6), time.substr(0, 6));
  PutLe32(r.data() + 60, c.messages);
  PutLe32(r.data() + 64, c.calls);
  PutLe32(r.data() + 68, c.uploads);
  PutLe32(r.data() + 72, c.downloads);
  return r;
}

}  // namespace quorvelt
