// Test fixtures: statistics and history records as bytes.
#pragma once

#include <initializer_list>
#include <string>

#include "stats/day_totals.h"
#include "stats/stats_record.h"

namespace quorvelt {

// A 77-byte PCBSTATS.DAT record: the text field, then the four counters
// in the file's order.
inline std::string StatsRecordBytes(const std::string& text, int32_t messages, int32_t calls,
                                    int32_t uploads, int32_t downloads) {
  return EncodeStatsRecord(
      text, "", {.calls = calls, .messages = messages, .downloads = downloads, .uploads = uploads});
}

// A history record with its fields in the file's order.
inline DayTotals DayRecord(int16_t source, int16_t day, int32_t messages, int32_t calls,
                           int32_t uploads, int32_t downloads) {
  return {
      .sourceIndex = source,
      .day = day,
      .counts = {.calls = calls, .messages = messages, .downloads = downloads, .uploads = uploads}};
}

inline std::string HistoryBytes(std::initializer_list<DayTotals> records) {
  std::string out;
  char r[DayTotals::kSize];
  for (const DayTotals& t : records) {
    EncodeDayTotals(t, r);
    out.append(r, DayTotals::kSize);
  }
  return out;
}

}  // namespace quorvelt
