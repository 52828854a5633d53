// The seven framed heading lines every bulletin begins with, 79 visible
// columns each (colour codes "@Xnn" take none), without line ends.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvelt {

using HeadingLines = std::array<std::string, 7>;

constexpr std::string_view kMakerNotice = "Quorvelt Daily Board Report";  // 27 characters
constexpr int kFrameInner = 77;  // the columns between the frame's sides

// The blanks before a text of `length` columns centred between the frame's
// sides (the rest go after it; a longer text is cut to fit). An odd blank
// goes to the side that leaves the left an even count: every bulletin
// centres as the heading always has.
int CentredLeft(size_t length);

// A rule across the frame in `frame_color`, between two of its corners or
// tees, without the colour or line end that closes it.
std::string FrameRule(std::string_view frame_color, char left, char right);

HeadingLines BuildHeading(std::string_view title, std::string_view report_date,
                          std::string_view frame_color, std::string_view title_color,
                          std::string_view row_color);

}  // namespace quorvelt
