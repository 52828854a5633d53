// How steadily a node was recorded over a range: its last reset and the
// days since, the nights recorded in a row up to its last entry and the
// longest such run, the longest gap (nights with no entry between two
// entries), and the share of nights recorded from its first entry in the
// range to its last. Fed the node's days in date order; holds a few
// figures.
#pragma once

#include <cstdint>

#include "report/per_day.h"
#include "report/series.h"

namespace quorvelt {

struct Run {
  int64_t nights = 0;  // 0: none
  CivilDay first, last;
};

struct ContinuityFigures {
  bool any = false;      // an entry in the range
  CivilDay first, last;  // the first and last entries in the range
  bool reset_seen = false;
  CivilDay last_reset;           // up to the range's end, wherever it began
  int64_t days_since_reset = 0;  // last entry less the last reset (or the first entry)
  Run current, longest;          // nights recorded in a row
  Run longest_gap;               // nights with no entry
  int64_t nights_recorded = 0;
  int64_t nights = 0;  // from the first entry to the last, both included
  double Share() const {
    return nights > 0 ? static_cast<double>(nights_recorded) / static_cast<double>(nights) : 0.0;
  }
};

class Continuity {
 public:
  Continuity(int node, DayRange range) : node_(node), range_(range) {}
  void Add(const NodeDay& day);
  // The figures as of the last entry seen.
  ContinuityFigures Figures() const;

 private:
  int node_;
  DayRange range_;
  bool seen_ = false;  // any entry up to the range's end
  CivilDay history_first_;
  ContinuityFigures f_;
};

}  // namespace quorvelt
