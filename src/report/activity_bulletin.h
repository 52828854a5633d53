// The activity bulletin for callers: a display file (code page 437, "@X"
// colours, CR LF, at most 79 columns) framed like the main bulletin, with a
// bar of each of the last days' calls, the week's and the month's calls and
// the month's busiest day.
#pragma once

#include <deque>
#include <string>

#include "report/rollup.h"
#include "report/series.h"

namespace quorvelt {

struct BulletinLook {
  std::string title;
  std::string frame_colour = "@X0B";
  std::string title_colour = "@X0E";
  std::string row_colour = "@X0F";
};

// The figures of the week and the month that hold `as_of`, from the whole
// history.
struct BulletinFigures {
  ReportDay as_of;
  int64_t week_calls = 0, month_calls = 0;
  BusiestDay busiest;  // the month's
};

// `days`: the node's last days, oldest first. A day that covers missed
// nights is drawn at its calls a day, in a bar of its own character.
std::string ActivityBulletin(const std::deque<NodeDay>& days, const BulletinFigures& figures,
                             const BulletinLook& look);

}  // namespace quorvelt
