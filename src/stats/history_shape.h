// A history's size as records: the one place every program turns the size
// of "Quorvelt.Dat" into a count. A run killed mid-append can leave a torn
// last record, so a size need not be a multiple of the record length.
#pragma once

#include <cstdint>

#include "stats/day_totals.h"

namespace quorvelt {

// Whole records and the bytes of a torn one after them.
struct HistoryShape {
  int64_t size = 0;
  int32_t records = 0;
  int64_t torn_bytes = 0;

  // The bulletin's read-back count: the size over the record length rounded
  // to the nearest whole number, a half going to the even neighbour, so a
  // torn record of more than half a record (or of half, after an odd count)
  // is read, short, as a row. Readers of whole records (the report, the
  // history tool) take `records`.
  constexpr int32_t ReadBackCount() const {
    const int64_t twice = 2 * torn_bytes;
    const bool up = twice > DayTotals::kSize || (twice == DayTotals::kSize && records % 2 == 1);
    return records + (up ? 1 : 0);
  }

  // The record an append starts at: the one after the last whole record, so
  // a torn one is written over rather than left behind as a garbage record.
  constexpr int32_t NextRecord() const { return records + 1; }
};

// `size` is at least 0.
constexpr HistoryShape ShapeOf(int64_t size) {
  return {size, static_cast<int32_t>(size / DayTotals::kSize), size % DayTotals::kSize};
}

}  // namespace quorvelt
