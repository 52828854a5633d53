/*
 * Compares the heading's lines byte for byte with expected strings, and counts their visible
 * columns apart from that, so a wrong width shows even where colour codes change a line's length.
 * Covered are a full heading, titles of several lengths and empty colours.
 */
#include "bulletin/heading.h"

#include <gtest/gtest.h>

namespace quorvelt {
namespace {

// Visible columns: colour codes "@X" and two hex digits take none.
int Visible(const std::string& line) {
  int n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // The bound on i + 3 comes before the digit tests, so a code cut short at the line's end is
    // not read past; it counts as visible text.
    if (line.compare(i, 2, "@X") == 0 && i + 3 < line.size() && isxdigit(line[i + 2]) &&
        isxdigit(line[i + 3])) {
      // Three here and one from the loop pass the code's four characters.
      i += 3;
      continue;
    }
    ++n;
  }
  return n;
}

const std::string H(77, '\xc4');

TEST(Heading, TheSevenLines) {
  HeadingLines lines = BuildHeading("Title", "12/24/91", "@X0B", "@X0E", "@X0F");
  EXPECT_EQ(lines[0], "@X0B\xda" + H + "\xbf@X00");
  EXPECT_EQ(lines[1], "@X0B\xb3" + std::string(25, ' ') + "Quorvelt Daily Board Report" +
                          std::string(25, ' ') + "\xb3@X00");
  // Five letters leave 72 blanks, 36 a side.
  EXPECT_EQ(lines[2], "@X0B\xb3" + std::string(36, ' ') + "@X0ETitle@X0B" + std::string(36, ' ') +
                          "\xb3@X00");
  EXPECT_EQ(lines[3], "@X0B\xb3" + std::string(25, ' ') + "System Stats for: 12/24/91" +
                          std::string(26, ' ') + "\xb3@X00");
  EXPECT_EQ(lines[4], "@X0B\xc3" + H + "\xb4@X00");
  EXPECT_EQ(lines[5],
            "@X0B\xb3       Date          Calls         Messages      Downloads       Uploads     "
            "\xb3@X00");
  EXPECT_EQ(lines[6], "@X0B\xc0" + H + "\xd9@X0F");
  for (const std::string& line : lines) EXPECT_EQ(Visible(line), 79);
  EXPECT_EQ(kMakerNotice.size(), 27u);
}

TEST(Heading, TitlesAreCentredWithHalvesToEven) {
  struct Case {
    size_t length, left, right;
  } cases[] = {{0, 38, 39},  {10, 34, 33}, {11, 33, 33}, {12, 32, 33},
               {14, 32, 31}, {77, 0, 0},   {80, 0, 0}};
  // Length 14 leaves 63 blanks: half is 31, odd, so the left gets 32. Length 80 is cut to 77 and
  // leaves none.
  for (const Case& c : cases) {
    // Letters that differ, so a title cut anywhere but at its end shows.
    std::string title;
    for (size_t i = 0; i < c.length; ++i) title += static_cast<char>('A' + i % 26);
    HeadingLines lines = BuildHeading(title, "12/24/91", "", "@X0E", "");
    std::string shown = title.substr(0, 77);
    EXPECT_EQ(lines[2], "\xb3" + std::string(c.left, ' ') + "@X0E" + shown +
                            std::string(c.right, ' ') + "\xb3@X00")
        << c.length;
    EXPECT_EQ(Visible(lines[2]), 79) << c.length;
  }
}

TEST(Heading, EmptyColoursLeaveTheirPlacesEmpty) {
  HeadingLines lines = BuildHeading("", "12/24/91", "", "", "");
  EXPECT_EQ(lines[0], "\xda" + H + "\xbf@X00");
  EXPECT_EQ(lines[2], "\xb3" + std::string(77, ' ') + "\xb3@X00");
  // No code at all closes this line, because the empty row colour stands where the others have the
  // reset.
  EXPECT_EQ(lines[6], "\xc0" + H + "\xd9");
}

}  // namespace
}  // namespace quorvelt
