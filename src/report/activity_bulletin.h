// The activity bulletin for callers: a display file (code page 437, "@X"
// colours, CR LF, at most 79 columns) framed like the main bulletin, with a
// bar of each of the last days' calls, the week's and the month's calls and
// the busiest day.
#pragma once

#include <deque>
#include <string>

#include "report/series.h"

namespace quorvelt {

struct BulletinLook {
  std::string title;
  std::string frame_colour = "@X0B";
  std::string title_colour = "@X0E";
  std::string row_colour = "@X0F";
};

// `days`: the board's (node 0's) last days, oldest first.
std::string ActivityBulletin(const std::deque<NodeDay>& days, const BulletinLook& look);

}  // namespace quorvelt
