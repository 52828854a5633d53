// The activity over time as a chart: a title saying whose, which days and
// by what period; axes with their units; one line per counter, told apart
// by colour, dashes, markers and a label at its end; a 7-day average over
// a daily chart; nights without an entry shaded and resets marked. Over a
// range too long to show day by day the points are weeks, months or years
// (activity a day over each). The chart is planned once, as shapes, and the
// plan drawn as SVG text (with a title, a description and a dark scheme
// that follows the reader's setting) or, through the cairo loaded for it,
// as a PNG.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/result.h"
#include "report/palette.h"
#include "report/rollup.h"
#include "report/series.h"

namespace quorvelt {

struct CairoCalls;

// Which counters to draw: calls, messages, downloads, uploads.
using ChartCounters = std::array<bool, kCounterCount>;

struct ChartColour {
  double r = 0, g = 0, b = 0;
  std::string Hex() const;  // #rrggbb
};

// A counter's line colour on the light background.
ChartColour SeriesColour(int counter);

// One shape of the picture. `role` says what it shows: grid, axis, tick
// (a date's mark on the axis), date, value (an axis figure), axis-title,
// line (a counter's points), average (the 7-day average), mark (a point's
// marker), end-label (a line's name at its end), gap (a shaded stretch of
// nights without an entry), reset, swatch (the legend's sample of a line),
// label (the legend's name), title, subtitle, note. `tone` names its colour
// in either scheme: ink, axis, grid, gap, reset, c0 to c3 (the counters).
struct ChartShape {
  enum class Kind : uint8_t { kPath, kBox, kMarker, kText };
  enum class Anchor : uint8_t { kStart, kMiddle, kEnd };
  Kind kind = Kind::kPath;
  std::string role, tone;
  ChartColour colour;
  std::vector<std::array<double, 2>> points;  // a path's
  double x = 0, y = 0, w = 0, h = 0;          // a box's corner and size; a marker's or text's place
  double size = 0;                            // a path's width, a marker's radius, a text's height
  std::vector<double> dashes;                 // a path's on and off lengths; none: solid
  Marker marker = Marker::kCircle;
  Anchor anchor = Anchor::kStart;
  std::string text;  // UTF-8
};

struct ChartPlan {
  double width = 960, height = 480;
  std::string title, description;  // UTF-8: the SVG's <title> and <desc>, the page's alt text
  std::vector<ChartShape> shapes;  // in drawing order
};

struct ChartRequest {
  ChartCounters what = {true, true, true, true};
  bool by_given = false;  // else the period is chosen from the range
  Period by = Period::kDay;
  std::string board;  // the board's title, code page 437
  int node = 0;
};

// `days`: one node's days, oldest first.
ChartPlan PlanChart(const std::vector<NodeDay>& days, const ChartRequest& request);

// Why cairo drew no PNG: its status, 0 (CAIRO_STATUS_SUCCESS) when it did.
struct ChartFailure {
  int cairo = 0;
  bool ok() const { return cairo == 0; }
};
// cairo's words for it.
std::string ChartFailureText(ChartFailure failure, const CairoCalls& cairo);

std::string ChartSvg(const ChartPlan& plan);
// The same from its <svg> on, with no XML prolog, written after `out`: the
// chart inline in a page.
void AppendChartSvg(std::string& out, const ChartPlan& plan);
// About the bytes the SVG takes, for room made at once.
size_t ChartSvgBytes(const ChartPlan& plan);
// Drawn through the cairo the command loaded (report/cairo_calls.h).
Result<std::string, ChartFailure> ChartPng(const ChartPlan& plan, const CairoCalls& cairo);

}  // namespace quorvelt
