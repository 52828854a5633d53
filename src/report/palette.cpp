#include "report/palette.h"

#include <cmath>
#include <cstdio>

namespace quorvelt {

namespace {

double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double ContrastRatio(Rgb a, Rgb b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

std::string HexColour(Rgb c) {
  // Digit by digit: the chart asks it of every shape, where printf's
  // machinery cost more than the rest of the shape.
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(7, '#');
  const uint8_t bytes[3] = {c.r, c.g, c.b};
  for (size_t i = 0; i < 3; ++i) {
    text[1 + 2 * i] = kDigits[bytes[i] >> 4];
    text[2 + 2 * i] = kDigits[bytes[i] & 0xf];
  }
  return text;
}

}  // namespace quorvelt
