// The nodes side by side on the crafted board, worked out by hand.
#include "report/node_table.h"

#include <gtest/gtest.h>

#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

TEST(NodeTable, CallsShareAndBusiestDayPerNode) {
  struct Row {
    int node;
    int64_t calls, days;
    double share;
    const char* busiest;  // by calls per day of the entry's span
  };
  struct Case {
    const char* name;
    DayRange range;
    std::vector<Row> rows;
  } cases[] = {
      // Node 1's 12/08 has 400 calls, but over six days.
      {"all", {}, {{0, 4250, 12, 1.0, "2026-12-09"}, {1, 1300, 12, 1300.0 / 4250, "2026-12-09"}}},
      {"12/10 to 12/11",
       {DayNumberOf(2026, 12, 10), DayNumberOf(2026, 12, 11)},
       {{0, 700, 2, 1.0, "2026-12-11"}, {1, 150, 2, 150.0 / 700, "2026-12-11"}}},
      // Only first days: the nodes are there, with nothing yet.
      {"11/29",
       {kBeforeEveryDay, DayNumberOf(2026, 11, 29)},
       {{0, 0, 0, -1, ""}, {1, 0, 0, -1, ""}}},
      {"none", {DayNumberOf(2027, 1, 1), kAfterEveryDay}, {}},
  };
  for (const Case& c : cases) {
    NodeTable table(c.range);
    for (const NodeDay& d : CraftedBoard()) table.Add(d);
    std::vector<NodeRow> rows = table.Rows();
    ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& want = c.rows[i];
      EXPECT_EQ(rows[i].node, want.node) << c.name;
      EXPECT_EQ(rows[i].activity.calls, want.calls) << c.name << " node " << want.node;
      EXPECT_EQ(rows[i].days, want.days) << c.name << " node " << want.node;
      EXPECT_DOUBLE_EQ(table.CallShare(rows[i]), want.share) << c.name << " node " << want.node;
      EXPECT_EQ(rows[i].busy ? IsoDate(rows[i].busiest.day) : "", want.busiest) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvelt
