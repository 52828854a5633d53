// Test fixture: a long history's whole variety in a few thousand records.
#pragma once

#include <cstdint>
#include <string>

#include "dates/calendar.h"
#include "stats/day_totals.h"
#include "stats/testing/test_records.h"

namespace quorvelt {

// A history of whatever a long one holds, from a seed: nights of a few
// nodes in descending or mixed order, a node twice in a night, a night the
// file has moved past, days no history can hold, and nodes first seen late.
inline std::string Mixed(uint32_t seed, int32_t records) {
  std::string h;
  uint32_t x = seed;
  auto next = [&](uint32_t n) {
    x = x * 1664525u + 1013904223u;
    return (x >> 8) % n;
  };
  DayStamp night = DayStampFromText("01/01/99");
  char record[DayTotals::kSize];
  for (int32_t i = 0; i < records;) {
    const uint32_t kind = next(20);
    DayStamp stamp = night;
    if (kind == 0) stamp = static_cast<DayStamp>(night - 1 - static_cast<int>(next(3)));
    if (kind == 1) stamp = 31400;  // past the last day
    const int nodes = 1 + static_cast<int>(next(6));
    const bool mixed = next(4) == 0;
    for (int k = 0; k < nodes && i < records; ++k, ++i) {
      int node = mixed ? static_cast<int>(next(8)) : nodes - 1 - k;
      if (next(50) == 0) node = 40 + static_cast<int>(next(3));
      const int32_t base = static_cast<int32_t>(i) * 7 - static_cast<int32_t>(next(5000));
      EncodeDayTotals(
          DayRecord(static_cast<int16_t>(node), stamp, base + 1, base, base + 3, base + 2), record);
      h.append(record, sizeof record);
    }
    if (kind >= 2) night = static_cast<DayStamp>(night + 1 + static_cast<int>(next(2)));
  }
  return h;
}

}  // namespace quorvelt
