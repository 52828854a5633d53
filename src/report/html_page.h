// One self-contained web page for the board's site: the summary tables and
// the chart inline, nothing fetched from elsewhere.
#pragma once

#include <string>
#include <vector>

#include "report/rollup.h"

namespace quorvelt {

struct HtmlTable {
  std::string heading;
  Period period;
  std::vector<PeriodSummary> periods;
};

// `title` is code page 437 text; `chart_svg` an SVG document.
std::string HtmlPage(std::string_view title, const std::vector<HtmlTable>& tables,
                     const std::string& chart_svg);

}  // namespace quorvelt
