// The progress dots of a reading phase: one dot per so many records, side by
// side on the screen from a start column, coming back to a column when they
// reach the wrap column (and, where the phase allows, going down a row).
#pragma once

#include <algorithm>
#include <cstdint>

#include "console/screen.h"

namespace quorvelt {

struct DotRules {
  int16_t row;       // the row of the phase's label
  int16_t column;    // the column before the first dot's
  int16_t every;     // one dot per this many records
  int16_t wrap_at;   // a dot that would reach this column wraps
  int16_t wrap_to;   // the column it goes to instead
  int16_t last_row;  // wrapping moves down a row up to here (the row itself: never)
  uint8_t attribute;
};

class ProgressDots {
 public:
  explicit ProgressDots(const DotRules& rules)
      : rules_(rules), row_(rules.row), column_(rules.column) {}

  // Counts one record, showing its dot on `screen` when one is due; the
  // cursor then stands on the dot.
  void Count(Screen& screen) {
    count_ = static_cast<int16_t>(count_ + 1);  // 16 bits, as the DOS program counted
    ++column_;
    if (--to_next_ == 0) Dot(screen);
  }

  // Counts `records` records: the same dots at the same places as that many
  // single counts, with no remainder worked out per record.
  void Count(Screen& screen, int32_t records) {
    while (records > 0) {
      const int32_t step = std::min(records, to_next_);
      count_ = static_cast<int16_t>(count_ + step);
      column_ = static_cast<int16_t>(column_ + step);
      records -= step;
      to_next_ -= step;
      if (to_next_ == 0) Dot(screen);
    }
  }

  int16_t row() const { return row_; }

 private:
  void Dot(Screen& screen) {
    column_ = static_cast<int16_t>(column_ - (rules_.every - 1));
    if (column_ >= rules_.wrap_at) {
      column_ = rules_.wrap_to;
      if (row_ < rules_.last_row) ++row_;
    }
    screen.PlaceCursor(row_, column_);
    // Millions of dots land on cells that show one already: those change
    // nothing a renderer could show.
    if (screen.Char(row_, column_) != '.' || screen.Attribute(row_, column_) != rules_.attribute) {
      screen.PrintAt(".", rules_.attribute, 0);
    }
    to_next_ = RecordsToNextDot();
  }

  // Records until the 16-bit count is next a multiple of `every`: a whole
  // `every` but where the count is about to wrap.
  int32_t RecordsToNextDot() const {
    if (count_ % rules_.every == 0 && count_ <= INT16_MAX - rules_.every) return rules_.every;
    int32_t k = 1;
    while (static_cast<int16_t>(count_ + k) % rules_.every != 0) ++k;
    return k;
  }

  DotRules rules_;
  int16_t row_;
  int16_t column_;
  int16_t count_ = 0;
  int32_t to_next_ = RecordsToNextDot();
};

}  // namespace quorvelt
