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
  // single counts, worked out a stretch at a time rather than per record or
  // per dot. Once the dots only go round a row that shows them all already,
  // nothing is drawn: the cursor is placed where the last one stands.
  void Count(Screen& screen, int32_t records) {
    while (records > 0) {
      if (records < to_next_) {
        count_ = static_cast<int16_t>(count_ + records);
        column_ = static_cast<int16_t>(column_ + records);
        to_next_ -= records;
        return;
      }
      records -= to_next_;
      count_ = static_cast<int16_t>(count_ + to_next_);
      column_ = static_cast<int16_t>(column_ + to_next_);
      Dot(screen);
      if (to_next_ != rules_.every) continue;
      // Dots a whole `every` apart, each a cell on from the last, for as
      // long as the 16-bit count does not wrap.
      const int32_t regular =
          std::min(records / rules_.every, (INT16_MAX - int32_t{count_}) / rules_.every);
      if (regular <= 0) continue;
      Advance(screen, regular);
      count_ = static_cast<int16_t>(count_ + regular * rules_.every);
      records -= regular * rules_.every;
      to_next_ = RecordsToNextDot();
    }
  }

  int16_t row() const { return row_; }

 private:
  void Dot(Screen& screen) {
    column_ = static_cast<int16_t>(column_ - (rules_.every - 1));
    Show(screen);
    to_next_ = RecordsToNextDot();
  }

  // The dot at column_, or where it wraps to.
  void Show(Screen& screen) {
    if (column_ >= rules_.wrap_at) {
      column_ = rules_.wrap_to;
      if (row_ < rules_.last_row) ++row_;
    }
    screen.PlaceCursor(row_, column_);
    // Millions of dots land on cells that show one already: those change
    // nothing a renderer could show.
    if (!Shows(screen, column_)) screen.PrintAt(".", rules_.attribute);
  }

  bool Shows(const Screen& screen, int column) const {
    return screen.Char(row_, column) == '.' && screen.Attribute(row_, column) == rules_.attribute;
  }

  // `dots` more dots, each a cell on from the one before.
  void Advance(Screen& screen, int32_t dots) {
    const int32_t round = rules_.wrap_at - rules_.wrap_to;  // the cells a wrapping row goes round
    while (dots > 0) {
      if (column_ == rules_.wrap_to && row_ >= rules_.last_row && round > 0 &&
          rules_.wrap_at - 1 <= Screen::kColumns && RowShowsEveryDot(screen)) {
        // Round and round a row that is all dots: only the cursor moves.
        column_ = static_cast<int16_t>(rules_.wrap_to + dots % round);
        screen.PlaceCursor(row_, column_);
        return;
      }
      ++column_;
      Show(screen);
      --dots;
    }
  }

  bool RowShowsEveryDot(const Screen& screen) const {
    for (int column = rules_.wrap_to; column < rules_.wrap_at; ++column) {
      if (!Shows(screen, column)) return false;
    }
    return true;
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
