// The activity bulletin for callers: a display file (code page 437, "@X"
// colours, CR LF, at most 79 columns) framed like the main bulletin, with a
// bar and the figure of each of the last days' calls, the week's and the
// month's calls, the month's busiest day and, when asked, the board's
// records. On a steady board the bars start from a round number below the
// quietest day, and the bulletin says so. By default it fits one 80 x 25
// screen.
#pragma once

#include <deque>
#include <string>

#include "report/figures.h"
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
  CivilDay as_of;
  int64_t week_calls = 0, month_calls = 0;
  BusiestDay busiest;  // the month's
};

// The days the bulletin shows unless told otherwise: with its header and
// its last line they fit one screen, one day fewer with the records.
constexpr int kBulletinDays = 14;

// `days`: the node's last days, oldest first. A day that covers missed
// nights is drawn at its calls a day, in a bar of its own character.
// `records`, when given, adds the board's records, its latest milestone and
// its busiest weekday.
std::string ActivityBulletin(const std::deque<NodeDay>& days, const BulletinFigures& figures,
                             const BulletinLook& look, const Figures* records = nullptr);

// The colour of a bar: the title's foreground on the rows' background, so a
// half block leaves no sliver of another background; empty when either is
// not a colour code (the bar then takes the title's colour, whole blocks).
std::string BarColour(const BulletinLook& look);

// The value a bar starts from: 0, or on a board whose quietest day has more
// than half the busiest day's calls, a round number below the quietest.
double BarBaseline(double least, double most);

}  // namespace quorvelt
