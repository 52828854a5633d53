// PCBoard's "@X" colour codes that the bulletin writes itself: "@X" and two
// hexadecimal digits, background first, foreground second.
#pragma once

#include <string_view>

namespace quorvelt {

// Restores the colour that was saved (light grey on black when none was).
constexpr std::string_view kColourReset = "@X00";
// GREENBAR rows alternate black on cyan (odd records) and black on light grey.
constexpr std::string_view kGreenbarOdd = "@X38";
constexpr char kGreenbarEvenBackground = '7';

}  // namespace quorvelt
