/*
 * Builds a node's recording runs and gaps entry by entry, so entries must come in date order. Add
 * keeps the running state in `f_`; Figures completes a copy, so it can be called between Adds.
 */
#include "report/continuity.h"

namespace quorvelt {

void Continuity::Add(const NodeDay& day) {
  if (day.node != node_ || day.day.number > range_.to) return;
  if (!seen_) {
    seen_ = true;
    history_first_ = day.day;
  }
  // Noted before the range's start is checked, so an older reset still counts.
  if (day.reset) {
    f_.reset_seen = true;
    f_.last_reset = day.day;
  }
  if (!range_.Holds(day.day.number)) return;
  if (!f_.any) {
    f_.any = true;
    f_.first = day.day;
    f_.current = {1, day.day, day.day};
  } else {
    // Entries on the 4th and 7th give 7 - 4 - 1 = 2 missed nights.
    const int64_t missed = day.day.number - f_.last.number - 1;
    if (missed > 0) {
      // Of equally long gaps, the earliest is kept.
      if (missed > f_.longest_gap.nights) {
        f_.longest_gap = {missed, CivilDayOfNumber(f_.last.number + 1),
                          CivilDayOfNumber(day.day.number - 1)};
      }
      f_.current = {1, day.day, day.day};
    } else {
      ++f_.current.nights;
      f_.current.last = day.day;
    }
  }
  if (f_.current.nights > f_.longest.nights) f_.longest = f_.current;
  f_.last = day.day;
  ++f_.nights_recorded;
}

ContinuityFigures Continuity::Figures() const {
  ContinuityFigures f = f_;
  if (!f.any) return f;
  f.nights = f.last.number - f.first.number + 1;
  f.days_since_reset = f.last.number - (f.reset_seen ? f.last_reset : history_first_).number;
  return f;
}

}  // namespace quorvelt
