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

// Every change a renderer is told of: where the cursor stood.
struct Recorder : ScreenObserver {
  std::vector<Dot> changes;
  void Changed(const Screen& screen) override {
    changes.push_back({screen.CursorRow(), screen.CursorColumn()});
  }
  void Flush(const Screen&) override {}
};

// The rule as the DOS program ran it, record by record: a 16-bit count,
// and a dot whenever it is a multiple of `every`.
void ReferenceDots(const DotRules& rules, int32_t records, Screen& screen) {
  int16_t count = 0, row = rules.row, column = rules.column;
  for (int32_t i = 0; i < records; ++i) {
    count = static_cast<int16_t>(count + 1);
    ++column;
    if (count % rules.every != 0) continue;
    column = static_cast<int16_t>(column - (rules.every - 1));
    if (column >= rules.wrap_at) {
      column = rules.wrap_to;
      if (row < rules.last_row) ++row;
    }
    screen.PlaceCursor(row, column);
    if (screen.Char(row, column) != '.' || screen.Attribute(row, column) != rules.attribute) {
      screen.PrintAt(".", rules.attribute);
    }
  }
}

TEST(ProgressDots, CountingInBlocksShowsWhatRecordByRecordCountingShows) {
  // Rhythms that do and do not divide the 16-bit count's wrap; blocks of
  // one, of a few, of none and of more than the wrap, and single counts.
  for (int16_t every : {2, 3, 4, 7}) {
    const DotRules rules{8, 23, every, 75, 1, 22, 13};
    Screen expected, in_blocks;
    Recorder seen_expected, seen_blocks;
    expected.SetObserver(&seen_expected);
    in_blocks.SetObserver(&seen_blocks);
    const int32_t total = 140001;
    ReferenceDots(rules, total, expected);
    ProgressDots blocks(rules);
    int32_t done = 0;
    for (int32_t size : {1, 5, 4096, 0, 65536, 1}) {
      blocks.Count(in_blocks, size);
      done += size;
    }
    for (int32_t single = 0; single < 40000; ++single, ++done) blocks.Count(in_blocks);
    blocks.Count(in_blocks, total - done);
    EXPECT_EQ(in_blocks.VideoMemory(), expected.VideoMemory()) << "every " << every;
    EXPECT_EQ(in_blocks.CursorRow(), expected.CursorRow());
    EXPECT_EQ(in_blocks.CursorColumn(), expected.CursorColumn());
    EXPECT_EQ(blocks.row(), expected.CursorRow());
    EXPECT_EQ(seen_blocks.changes, seen_expected.changes) << "every " << every;
  }
}

// Dots already shown on the row above the last (left there by an earlier
// line) are no row to go round: the dots still wrap on to the last row.
TEST(ProgressDots, ARowOfDotsAboveTheLastIsPassedThrough) {
  const DotRules rules{1, 0, 1, 10, 1, 3, 13};
  Screen expected, in_one;
  for (Screen* screen : {&expected, &in_one}) {
    screen->PlaceCursor(2, 1);
    screen->PrintAt(".........", rules.attribute);
  }
  ReferenceDots(rules, 1000, expected);
  ProgressDots dots(rules);
  dots.Count(in_one, 1000);
  EXPECT_EQ(in_one.VideoMemory(), expected.VideoMemory());
  EXPECT_EQ(in_one.CursorRow(), expected.CursorRow());
  EXPECT_EQ(in_one.CursorColumn(), expected.CursorColumn());
}

}  // namespace
}  // namespace quorvelt
