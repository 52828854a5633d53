// One history record: one day's figures from one PCBSTATS.DAT record.
//
// On disk, 20 bytes, little-endian two's complement, no padding:
//   offset  0  int16  sourceIndex  PCBSTATS.DAT record number - 1
//   offset  2  int16  day          the report day as a DayStamp
//   offset  4  int32  messages
//   offset  8  int32  calls
//   offset 12  int32  uploads
//   offset 16  int32  downloads
// The bulletin shows them as calls, messages, downloads, uploads, the
// order `counts` names them in.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "stats/counters.h"

namespace quorvelt {

struct DayTotals {
  static constexpr int kSize = 20;

  int16_t sourceIndex = 0;
  int16_t day = 0;
  StatsCounters counts;
};

// The entries of the records in use, in file order.
using CollectedTotals = std::vector<DayTotals>;

inline void EncodeDayTotals(const DayTotals& t, char* out) {
  PutLe16(out + 0, t.sourceIndex);
  PutLe16(out + 2, t.day);
  PutLe32(out + 4, t.counts.messages);
  PutLe32(out + 8, t.counts.calls);
  PutLe32(out + 12, t.counts.uploads);
  PutLe32(out + 16, t.counts.downloads);
}

inline DayTotals DecodeDayTotals(const char* in) {
  return {.sourceIndex = GetLe16(in + 0),
          .day = GetLe16(in + 2),
          .counts = {.calls = GetLe32(in + 8),
                     .messages = GetLe32(in + 4),
                     .downloads = GetLe32(in + 16),
                     .uploads = GetLe32(in + 12)}};
}

}  // namespace quorvelt
