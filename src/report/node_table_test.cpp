// The nodes side by side on the crafted board, worked out by hand.
#include "report/node_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "report/testing/crafted_history.h"
#include "report/testing/mixed_history.h"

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

// Beside the mixed histories, what random counters hardly ever give: node
// 0's busiest days tie (100 calls a day, over one day and over two), node
// 1's busiest day resets its messages alone, node 2's busiest by calls is
// not its busiest by messages, and node 3 resets its downloads alone.
std::string OddCases() {
  auto on = [](int16_t node, const char* day, int32_t messages, int32_t calls,
               int32_t downloads = 9) {
    return DayRecord(node, DayStampFromText(day), messages, calls, 7, downloads);
  };
  return HistoryBytes({on(0, "12/01/26", 50, 0), on(1, "12/01/26", 50, 0), on(2, "12/01/26", 0, 0),
                       on(3, "12/01/26", 10, 10, 50), on(0, "12/02/26", 60, 100),
                       on(1, "12/02/26", 3, 500), on(2, "12/02/26", 100, 10),
                       on(3, "12/02/26", 20, 20, 5), on(2, "12/03/26", 110, 60),
                       on(0, "12/04/26", 70, 300)});
}

// The table straight from the records against the one the reducer's days
// make, on histories of every kind of entry (reruns, nights the file had
// passed, bad days, resets, nodes first seen late), for ranges that cut
// through them, with the records handed on in blocks of uneven sizes.
TEST(NodeTally, GivesTheTableTheReducersDaysGive) {
  auto fields = [](const NodeRow& r) {
    const NodeDay& b = r.busiest;
    return std::make_tuple(
        r.node, r.activity.calls, r.activity.messages, r.activity.downloads, r.activity.uploads,
        r.days, r.busy, b.day.year, b.day.month, b.day.day, b.day.number, b.node, b.totals.calls,
        b.totals.messages, b.totals.downloads, b.totals.uploads, b.first, b.activity.calls,
        b.activity.messages, b.activity.downloads, b.activity.uploads, b.span_days, b.reset);
  };
  const DayRange ranges[] = {
      {},
      {DayNumberOf(2001, 3, 4), kAfterEveryDay},
      {kBeforeEveryDay, DayNumberOf(2003, 7, 1)},
      {DayNumberOf(2002, 2, 2), DayNumberOf(2002, 2, 2)},
      {DayNumberOf(2004, 12, 31), DayNumberOf(2007, 1, 1)},
      {DayNumberOf(2090, 1, 1), kAfterEveryDay},
      // The crafted nodes' first days alone: there, with no busiest day.
      {kBeforeEveryDay, DayNumberOf(2026, 12, 1)},
  };
  for (uint32_t seed : {0u, 1u, 2u, 3u}) {
    const std::string history = seed == 0 ? OddCases() : Mixed(seed, 20000);
    const int32_t records = static_cast<int32_t>(history.size() / DayTotals::kSize);
    for (const DayRange& range : ranges) {
      NodeTable want(range);
      SeriesReducer reducer(
          SeriesReducer::NightSink([&](std::span<const NodeDay> days) { want.AddNight(days); }));
      reducer.AddRecords(history.data(), records);
      reducer.Finish();
      NodeTally tally(range);
      int32_t at = 0;
      for (int32_t size : {1, 7, 333, 4096}) {
        size = std::min(size, records - at);
        tally.AddRecords(history.data() + static_cast<size_t>(at) * DayTotals::kSize, size);
        at += size;
      }
      tally.AddRecords(history.data() + static_cast<size_t>(at) * DayTotals::kSize, records - at);
      tally.Finish();
      const std::vector<NodeRow> a = want.Rows(), b = tally.Table().Rows();
      const std::string what = "seed " + std::to_string(seed) + ", from " +
                               std::to_string(range.from) + " to " + std::to_string(range.to);
      ASSERT_EQ(a.size(), b.size()) << what;
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(fields(a[i]), fields(b[i])) << what << ", node " << a[i].node;
        EXPECT_DOUBLE_EQ(want.CallShare(a[i]), tally.Table().CallShare(b[i])) << what;
      }
      if (range.from == kBeforeEveryDay && range.to == kAfterEveryDay) {
        EXPECT_GT(a.size(), seed == 0 ? 1U : 10U) << what;
      }
    }
  }
}

// The followed node's days from the tally are the reducer's following it:
// every field, in the same order, across blocks of uneven sizes.
TEST(NodeTally, HandsOnTheFollowedNodesDaysAsTheReducerDoes) {
  auto fields = [](const NodeDay& d) {
    return std::make_tuple(d.day.year, d.day.month, d.day.day, d.day.number, d.node, d.totals.calls,
                           d.totals.messages, d.totals.downloads, d.totals.uploads, d.first,
                           d.activity.calls, d.activity.messages, d.activity.downloads,
                           d.activity.uploads, d.span_days, d.reset);
  };
  using Fields = decltype(fields(NodeDay()));
  for (uint32_t seed : {0u, 1u, 2u, 3u}) {
    const std::string history = seed == 0 ? OddCases() : Mixed(seed, 20000);
    const int32_t records = static_cast<int32_t>(history.size() / DayTotals::kSize);
    for (int node : {0, 1, 3, 41, 99}) {
      std::vector<Fields> want, got;
      SeriesReducer reducer([&](const NodeDay& day) { want.push_back(fields(day)); });
      reducer.FollowOnly(node);
      reducer.AddRecords(history.data(), records);
      reducer.Finish();
      NodeTally tally({DayNumberOf(2001, 3, 4), DayNumberOf(2003, 7, 1)});
      tally.Follow(node, [&](std::span<const NodeDay> days) {
        EXPECT_EQ(days.size(), 1U);
        for (const NodeDay& day : days) got.push_back(fields(day));
      });
      for (int32_t at = 0; at < records;) {
        const int32_t size = std::min(at == 0 ? 5 : 777, records - at);
        tally.AddRecords(history.data() + static_cast<size_t>(at) * DayTotals::kSize, size);
        at += size;
      }
      tally.Finish();
      const std::string what = "seed " + std::to_string(seed) + ", node " + std::to_string(node);
      EXPECT_EQ(got, want) << what;
      EXPECT_EQ(want.empty(), node == 99 || (seed == 0 && node > 3)) << what;
    }
  }
}

}  // namespace
}  // namespace quorvelt
