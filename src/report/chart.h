// The daily activity over time as a chart: dated axes, one line per counter
// and a legend. The chart is planned once, as shapes on a 960 x 440 picture,
// and the plan drawn as SVG text or, through cairo, as a PNG.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "report/series.h"

namespace quorvelt {

// Which counters to draw: calls, messages, downloads, uploads.
using ChartCounters = std::array<bool, 4>;

enum class ChartFormat : uint8_t { kPng, kSvg };

struct ChartColour {
  double r = 0, g = 0, b = 0;
  std::string Hex() const;  // #rrggbb
};

// The counters' colours: the DOS palette's cyan, yellow, light green and
// light magenta, the bulletin's own.
ChartColour SeriesColour(int counter);

// One shape of the picture. `role` says what it shows: grid, axis, tick
// (a date's mark on the axis), date, value (an axis figure), line (a
// counter's days), gap (a dashed stretch over nights without a run: the
// entry's calls a day), mark (a point standing alone), reset, legend (a
// colour square), label, title, note.
struct ChartShape {
  enum class Kind : uint8_t { kPath, kBox, kDot, kText };
  enum class Anchor : uint8_t { kStart, kMiddle, kEnd };
  Kind kind = Kind::kPath;
  std::string role;
  ChartColour colour;
  std::vector<std::array<double, 2>> points;  // a path's
  double x = 0, y = 0, w = 0, h = 0;          // a box's corner and size; a dot's or text's place
  double size = 0;                            // a path's width, a dot's radius, a text's height
  bool dashed = false;
  Anchor anchor = Anchor::kStart;
  std::string text;  // ASCII
};

struct ChartPlan {
  double width = 960, height = 440;
  std::vector<ChartShape> shapes;  // in drawing order
};

// `days`: one node's days, oldest first. A day with activity over a span of
// nights is drawn at its calls a day across the span, dashed; resets are
// marked; a node's first day alone says there is no activity yet.
ChartPlan PlanChart(const std::vector<NodeDay>& days, const ChartCounters& what);

std::string ChartSvg(const ChartPlan& plan);
// Returns false with `error` set when cairo fails.
bool ChartPng(const ChartPlan& plan, std::string* bytes, std::string* error);

// Plans and draws in one go.
bool DrawChart(const std::vector<NodeDay>& days, const ChartCounters& what, ChartFormat format,
               std::string* bytes, std::string* error);

}  // namespace quorvelt
