// The seven framed heading lines every bulletin begins with, 79 visible
// columns each (colour codes "@Xnn" take none), without line ends.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvelt {

using HeadingLines = std::array<std::string, 7>;

constexpr std::string_view kMakerNotice = "Quorvelt Daily Board Report";  // 27 characters
constexpr int kFrameInner = 77;

HeadingLines BuildHeading(std::string_view title, std::string_view report_date,
                          std::string_view frame_color, std::string_view title_color,
                          std::string_view row_color);

}  // namespace quorvelt
