#include "console/progress_dots.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvelt {
namespace {

struct Dot {
  int row, column;
  bool operator==(const Dot&) const = default;
};

// Where the dots of `records` records stand, in the order shown.
std::vector<Dot> DotsOf(const DotRules& rules, int records) {
  Screen screen;
  ProgressDots dots(rules);
  std::vector<Dot> shown;
  for (int i = 0; i < records; ++i) {
    int before_row = screen.CursorRow(), before_column = screen.CursorColumn();
    dots.Count(screen);
    if (screen.CursorRow() != before_row || screen.CursorColumn() != before_column ||
        (i + 1) % rules.every == 0) {
      shown.push_back({screen.CursorRow(), screen.CursorColumn()});
      EXPECT_EQ(screen.Char(shown.back().row, shown.back().column), '.');
      EXPECT_EQ(screen.Attribute(shown.back().row, shown.back().column), rules.attribute);
    }
  }
  return shown;
}

TEST(ProgressDots, TheReadingAndTheWritingPhasesRules) {
  const DotRules reading{7, 22, 2, 78, 22, 7, 12}, writing{8, 23, 4, 75, 1, 22, 13};
  // Reading: a dot per two records on row 7 at 23 to 77, the 56th at 22.
  std::vector<Dot> r = DotsOf(reading, 114);
  ASSERT_EQ(r.size(), 57u);
  EXPECT_EQ(r.front(), (Dot{7, 23}));
  EXPECT_EQ(r[54], (Dot{7, 77}));
  EXPECT_EQ(r[55], (Dot{7, 22}));
  EXPECT_EQ(r[56], (Dot{7, 23}));
  // Writing: a dot per four records on row 8 at 24 to 74, then row 9 from 1.
  std::vector<Dot> w = DotsOf(writing, 4 * 52);
  ASSERT_EQ(w.size(), 52u);
  EXPECT_EQ(w.front(), (Dot{8, 24}));
  EXPECT_EQ(w[50], (Dot{8, 74}));
  EXPECT_EQ(w[51], (Dot{9, 1}));
  // ... and never below row 22, however many.
  ProgressDots many(writing);
  Screen screen;
  for (int i = 0; i < 4 * 75 * 20; ++i) many.Count(screen);
  EXPECT_EQ(many.row(), 22);
  EXPECT_LE(screen.CursorColumn(), 74);
  // The count is 16 bits: past 32,767 records the dots keep their rhythm.
  ProgressDots wrapping(reading);
  for (int i = 0; i < 70000; ++i) wrapping.Count(screen);
  EXPECT_EQ(wrapping.row(), 7);
}

}  // namespace
}  // namespace quorvelt
