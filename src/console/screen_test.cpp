#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvelt {
namespace {

std::string Row(const Screen& s, int row) {
  std::string out;
  for (int c = 1; c <= Screen::kColumns; ++c) out += static_cast<char>(s.Char(row, c));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(Screen, LineOutputWrapsAtTheRowEnd) {
  Screen s;
  s.Clear();
  s.PlaceCursor(3, 75);
  s.PrintText("123456");  // fits exactly into columns 75 to 80
  EXPECT_EQ(Row(s, 3), std::string(74, ' ') + "123456");
  EXPECT_EQ(s.CursorColumn(), 81);
  s.PrintText("A");  // no room left: the next row
  EXPECT_EQ(Row(s, 4), "A");
  s.PlaceCursor(5, 78);
  s.PrintLine("Error: ");  // does not fit: starts in column 1 of the next row
  EXPECT_EQ(Row(s, 5), "");
  EXPECT_EQ(Row(s, 6), "Error:");
  EXPECT_EQ(s.CursorRow(), 7);
  EXPECT_EQ(s.CursorColumn(), 1);
  s.PrintLine(std::string(85, 'x'));  // longer than a row goes on at the next
  EXPECT_EQ(Row(s, 7), std::string(80, 'x'));
  EXPECT_EQ(Row(s, 8), "xxxxx");
  EXPECT_EQ(s.CursorRow(), 9);
  s.PrintLine(std::string(80, 'y'));  // a full row ends one line, not two
  EXPECT_EQ(s.CursorRow(), 10);
  s.PrintLine("");
  EXPECT_EQ(s.CursorRow(), 11);
  s.PrintNumberLine(83);
  EXPECT_EQ(Row(s, 11), " 83");
  EXPECT_EQ(s.Char(11, 4), ' ');
  s.PrintNumberLine(-5);
  EXPECT_EQ(Row(s, 12), "-5");
}

TEST(Screen, LineEndOnRow24ScrollsTheWindowOnly) {
  Screen s;
  s.PlaceCursor(25, 1);
  s.PrintAt("status", 7);
  s.Clear();
  EXPECT_EQ(Row(s, 25), "status");  // the clear leaves row 25 alone
  for (int i = 1; i <= 24; ++i) s.PrintLine("line " + std::to_string(i));
  EXPECT_EQ(Row(s, 1), "line 2");
  EXPECT_EQ(Row(s, 23), "line 24");
  EXPECT_EQ(Row(s, 24), "");
  EXPECT_EQ(Row(s, 25), "status");
  EXPECT_EQ(s.CursorRow(), 24);
  // A clear puts the cursor home wherever it was.
  s.PlaceCursor(10, 40);
  s.Clear();
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(Screen, DirectOutputNeverMovesTheCursorNorScrolls) {
  Screen s;
  s.Clear();
  s.PlaceCursor(7, 78);
  s.PrintAt("ABCDE", 12);
  EXPECT_EQ(s.CursorRow(), 7);
  EXPECT_EQ(s.CursorColumn(), 78);
  EXPECT_EQ(s.Char(7, 80), 'C');
  EXPECT_EQ(s.Attribute(7, 80), 12);
  EXPECT_EQ(s.Char(8, 1), 'D');
  EXPECT_EQ(s.Char(8, 2), 'E');
  EXPECT_EQ(s.Attribute(8, 2), 12);
  s.PlaceCursor(25, 79);
  s.PrintAt("XYZ", 14);  // past the last cell: dropped, nothing scrolls
  EXPECT_EQ(s.Char(25, 80), 'Y');
  EXPECT_EQ(s.Char(1, 1), ' ');
  EXPECT_EQ(Row(s, 7), std::string(77, ' ') + "ABC");
  s.PlaceCursor(9, 5);
  s.PrintAt(std::string(1, '\r') + "\n", 11);  // bytes, not controls
  EXPECT_EQ(s.Char(9, 5), '\r');
  s.PlaceCursor(9, 3);
  s.ClearToEndOfRow(11);
  EXPECT_EQ(s.Char(9, 5), ' ');
  EXPECT_EQ(s.Attribute(9, 80), 11);
  EXPECT_EQ(s.Attribute(9, 2), 7);
  EXPECT_EQ(s.CursorColumn(), 3);
  // The cells are video memory: character then attribute, row by row.
  EXPECT_EQ(s.VideoMemory()[(6 * 80 + 79) * 2], 'C');
  EXPECT_EQ(s.VideoMemory()[(6 * 80 + 79) * 2 + 1], 12);
}

TEST(Screen, ScrollingCarriesEachCellsAttribute) {
  Screen s;
  s.Clear();
  s.PlaceCursor(5, 3);
  s.PrintAt("red", 12);
  s.PlaceCursor(24, 1);
  s.PrintLine("");  // the line end on row 24 scrolls once
  EXPECT_EQ(Row(s, 4), "  red");
  EXPECT_EQ(s.Attribute(4, 3), 12);
  EXPECT_EQ(s.Attribute(4, 6), 7);
  EXPECT_EQ(s.Attribute(5, 3), 7);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.Attribute(24, c), 7) << c;
}

}  // namespace
}  // namespace quorvelt
