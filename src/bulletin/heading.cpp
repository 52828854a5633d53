/*
 * Builds the framed heading as seven strings, each a left side, 77 columns of content and a right
 * side, with colour codes placed between. The title is cut first and then centred, so its blanks
 * and text fill the frame exactly; the other rows rely on fixed widths.
 */
#include "bulletin/heading.h"

#include <algorithm>

#include "bulletin/colour_codes.h"
#include "console/cp437.h"

namespace quorvelt {

namespace {

using namespace box;
constexpr std::string_view kReset = kColourReset;

// Copies every piece before it returns, so callers may pass views of temporary strings.
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string line;
  for (std::string_view piece : pieces) line += piece;
  return line;
}

}  // namespace

int CentredLeft(size_t length) {
  const int spare = kFrameInner - static_cast<int>(std::min<size_t>(length, kFrameInner));
  const int left = spare / 2;
  // Length 10 leaves 67 blanks: half is 33, odd, so 34 go left and 33 right. Length 12 leaves 65:
  // 32 is even and stays, with 33 right.
  return spare % 2 != 0 && left % 2 != 0 ? left + 1 : left;
}

std::string FrameRule(std::string_view frame_color, char left, char right) {
  std::string line(frame_color);
  line += left;
  line.append(kFrameInner, kHorizontal);
  line += right;
  return line;
}

HeadingLines BuildHeading(std::string_view title, std::string_view report_date,
                          std::string_view frame_color, std::string_view title_color,
                          std::string_view row_color) {
  // A longer title would push the right border out of the frame.
  if (title.size() > kFrameInner) title = title.substr(0, kFrameInner);
  const std::string side(1, kVertical);
  const std::string blanks25(25, ' ');
  int length = static_cast<int>(title.size());
  int left = CentredLeft(title.size());
  int right = kFrameInner - left - length;
  HeadingLines lines;
  lines[0] = FrameRule(frame_color, kTopLeft, kTopRight) + std::string(kReset);
  lines[1] = Join({frame_color, side, blanks25, kMakerNotice, blanks25, side, kReset});
  lines[2] = Join({frame_color, side, std::string(static_cast<size_t>(left), ' '), title_color,
                   title, frame_color, std::string(static_cast<size_t>(right), ' '), side, kReset});
  // Fills the frame only with a date of eight characters: 25 + 18 + 8 + 26 = 77.
  lines[3] = Join({frame_color, side, blanks25, "System Stats for: ", report_date,
                   std::string(26, ' '), side, kReset});
  lines[4] = FrameRule(frame_color, kLeftTee, kRightTee) + std::string(kReset);
  lines[5] = Join({frame_color, side,
                   "       Date          Calls         Messages      Downloads       Uploads     ",
                   side, kReset});
  // Ends in the row colour instead of the reset, so the text that follows starts in it.
  lines[6] = FrameRule(frame_color, kBottomLeft, kBottomRight) + std::string(row_color);
  return lines;
}

}  // namespace quorvelt
