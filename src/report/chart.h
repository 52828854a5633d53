// The daily activity over time as a chart: dated axes, one line per counter
// and a legend, drawn with cairo as PNG or SVG bytes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "report/series.h"

namespace quorvelt {

// Which counters to draw: calls, messages, downloads, uploads.
using ChartCounters = std::array<bool, 4>;

enum class ChartFormat : uint8_t { kPng, kSvg };

// `days`: one node's days, oldest first. A day after a gap breaks its line:
// the gap is shown as such. Returns false with `error` set on failure.
bool DrawChart(const std::vector<NodeDay>& days, const ChartCounters& what, ChartFormat format,
               std::string* bytes, std::string* error);

}  // namespace quorvelt
