// Resets, runs of nights and gaps on the crafted board, worked out by hand.
#include "report/continuity.h"

#include <gtest/gtest.h>

#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

TEST(Continuity, SinceTheLastResetRunsAndGaps) {
  struct Case {
    const char* name;
    int node;
    DayRange range;
    const char* last_reset;  // "" when none
    int64_t days_since_reset;
    int64_t current, longest;
    const char* longest_from;
    int64_t gap;
    const char* gap_from;
    const char* gap_to;
    int64_t recorded, nights;
  } cases[] = {
      // 11/29 to 12/04 in a row, 12/05 to 12/07 missed, 12/08 to 12/11.
      {"board", 0, {}, "2026-12-10", 1, 4, 6, "2026-11-29", 3, "2026-12-05", "2026-12-07", 10, 13},
      // Before its reset the board counts from its first entry.
      {"board to 12/09",
       0,
       {kBeforeEveryDay, DayNumberOf(2026, 12, 9)},
       "",
       10,
       2,
       6,
       "2026-11-29",
       3,
       "2026-12-05",
       "2026-12-07",
       8,
       11},
      // The reset before the range still counts; the gap before it does not.
      {"board from 12/11",
       0,
       {DayNumberOf(2026, 12, 11), kAfterEveryDay},
       "2026-12-10",
       1,
       1,
       1,
       "2026-12-11",
       0,
       "",
       "",
       1,
       1},
      {"node 1", 1, {}, "", 12, 4, 4, "2026-11-29", 5, "2026-12-03", "2026-12-07", 8, 13},
  };
  for (const Case& c : cases) {
    Continuity continuity(c.node, c.range);
    for (const NodeDay& d : CraftedBoard()) continuity.Add(d);
    ContinuityFigures f = continuity.Figures();
    ASSERT_TRUE(f.any) << c.name;
    EXPECT_EQ(f.reset_seen ? IsoDate(f.last_reset) : "", c.last_reset) << c.name;
    EXPECT_EQ(f.days_since_reset, c.days_since_reset) << c.name;
    EXPECT_EQ(f.current.nights, c.current) << c.name;
    EXPECT_EQ(f.longest.nights, c.longest) << c.name;
    EXPECT_EQ(IsoDate(f.longest.first), c.longest_from) << c.name;
    EXPECT_EQ(f.longest_gap.nights, c.gap) << c.name;
    if (c.gap > 0) {
      EXPECT_EQ(IsoDate(f.longest_gap.first), c.gap_from) << c.name;
      EXPECT_EQ(IsoDate(f.longest_gap.last), c.gap_to) << c.name;
    }
    EXPECT_EQ(f.nights_recorded, c.recorded) << c.name;
    EXPECT_EQ(f.nights, c.nights) << c.name;
  }
  Continuity none(0, {DayNumberOf(2027, 1, 1), kAfterEveryDay});
  for (const NodeDay& d : CraftedBoard()) none.Add(d);
  EXPECT_FALSE(none.Figures().any);
  EXPECT_DOUBLE_EQ(none.Figures().Share(), 0.0);
  // Two runs and two gaps as long as each other: the earlier of each is the longest.
  Continuity ties(0, {});
  for (const NodeDay& d : Reduced({Entry(0, "12/01/26", 10, 0), Entry(0, "12/02/26", 20, 0),
                                   Entry(0, "12/04/26", 30, 0), Entry(0, "12/05/26", 40, 0),
                                   Entry(0, "12/07/26", 50, 0), Entry(0, "12/08/26", 60, 0)})) {
    ties.Add(d);
  }
  const ContinuityFigures f = ties.Figures();
  EXPECT_EQ(IsoDate(f.longest.first), "2026-12-01");
  EXPECT_EQ(f.longest_gap.nights, 1);
  EXPECT_EQ(IsoDate(f.longest_gap.first), "2026-12-03");
}

}  // namespace
}  // namespace quorvelt
