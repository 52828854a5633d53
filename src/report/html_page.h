// One self-contained web page for the board's site: what it shows (board,
// node, days, when made), the chart inline at the size it is drawn with its
// description as a caption, the node's figures, the tables of years, months
// and recent weeks (newest first, a period still running marked), and the
// nodes side by side. A dark scheme follows the reader's setting; nothing
// is fetched from elsewhere.
#pragma once

#include <string>
#include <vector>

#include "report/chart.h"
#include "report/figures.h"
#include "report/rollup.h"

namespace quorvelt {

struct HtmlTable {
  std::string heading;
  Period period;
  std::vector<PeriodSummary> periods;  // oldest first: the page lists them newest first
};

struct PageFacts {
  std::string title;      // code page 437
  std::string history;    // the file read, code page 437
  std::string generated;  // YYYY-MM-DD; empty when not known
  CivilDay first, last;   // the chart's days
  DayNumber as_of = 0;    // the history's last day: a period ending later is still running
};

// A node's years, each its months' sums (oldest first, as a year's roll-up
// of the same days hands them on): the page shows both, and the months are
// rolled up anyway. The busiest day is the earliest of the busiest months'.
std::vector<PeriodSummary> YearsOfMonths(const std::vector<PeriodSummary>& months);

std::string HtmlPage(const PageFacts& facts, const std::vector<HtmlTable>& tables,
                     const Figures& figures, const ChartPlan& chart);

}  // namespace quorvelt
