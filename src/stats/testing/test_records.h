// Test fixtures: statistics and history records as bytes.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

#include "stats/day_totals.h"

namespace quorvelt {

// A 77-byte PCBSTATS.DAT record: the text field, then the four counters.
inline std::string StatsRecordBytes(const std::string& text, int32_t messages, int32_t calls,
                                    int32_t uploads, int32_t downloads) {
  std::string r(77, '\0');
  r.replace(0, std::min<size_t>(text.size(), 54), text.substr(0, 54));
  PutLe32(r.data() + 60, messages);
  PutLe32(r.data() + 64, calls);
  PutLe32(r.data() + 68, uploads);
  PutLe32(r.data() + 72, downloads);
  return r;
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
