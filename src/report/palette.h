// The report's colours and line styles, for a light page and a dark one.
// Each counter's line stands out from the background by at least 3:1 (the
// contrast of relative luminances) and differs from the others by more than
// its colour: its dashes and its marker.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

enum class Marker : uint8_t { kCircle, kSquare, kTriangle, kDiamond };

struct LineStyle {
  Rgb light, dark;               // on the light and on the dark background
  std::array<double, 4> dashes;  // on, off, on, off in pixels; {0} is a solid line
  int dash_count = 0;
  Marker marker = Marker::kCircle;
};

struct Scheme {
  Rgb background, text, grid, gap;
};

constexpr Scheme kLightScheme = {{255, 255, 255}, {34, 34, 34}, {221, 221, 221}, {110, 110, 110}};
constexpr Scheme kDarkScheme = {{27, 27, 31}, {230, 230, 230}, {64, 64, 70}, {160, 160, 160}};

constexpr std::array<LineStyle, kCounterCount> kLineStyles = {{
    {{0, 117, 138}, {79, 195, 217}, {0, 0, 0, 0}, 0, Marker::kCircle},     // calls
    {{154, 106, 0}, {240, 192, 64}, {8, 4, 0, 0}, 2, Marker::kSquare},     // messages
    {{46, 125, 50}, {124, 207, 110}, {2, 3, 0, 0}, 2, Marker::kTriangle},  // downloads
    {{160, 60, 160}, {224, 138, 224}, {9, 3, 2, 3}, 4, Marker::kDiamond},  // uploads
}};

// WCAG's relative luminance, 0 black to 1 white.
double RelativeLuminance(Rgb c);
// 1 to 21: how far apart two colours stand.
double ContrastRatio(Rgb a, Rgb b);
// #rrggbb
std::string HexColour(Rgb c);

}  // namespace quorvelt
