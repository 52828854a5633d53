// Test fixtures: statistics and history records as bytes.
#pragma once

#include <initializer_list>
#include <string>

#include "stats/day_totals.h"
#include "stats/stats_record.h"

namespace quorvelt {

// A 77-byte PCBSTATS.DAT record: the text field, then the four counters.
inline std::string StatsRecordBytes(const std::string& text, int32_t messages, int32_t calls,
                                    int32_t uploads, int32_t downloads) {
  return EncodeStatsRecord(text, "", {messages, calls, uploads, downloads});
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
