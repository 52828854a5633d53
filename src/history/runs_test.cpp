#include "history/runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/check.h"
#include "history/night.h"

namespace quorvelt {
namespace {

DayStamp Day(const char* mm_dd_yy) { return DayStampFromText(mm_dd_yy); }

// Blocks as "first+count@day" from records given as {node, day}.
std::string Split(std::vector<std::pair<int, DayStamp>> records) {
  std::string out;
  RunSplitter runs([&](const RunBlock& b) {
    out += (out.empty() ? "" : " ") + std::to_string(b.first) + "+" + std::to_string(b.count) +
           "@" + std::to_string(b.day);
  });
  for (auto [node, day] : records) {
    DayTotals t;
    t.sourceIndex = static_cast<int16_t>(node);
    t.day = day;
    runs.Add(t);
  }
  runs.Finish();
  return out;
}

TEST(RunSplitter, CutsWhereTheDayChangesOrTheNodeDoesNotFall) {
  struct Case {
    std::vector<std::pair<int, DayStamp>> records;
    const char* blocks;
  } cases[] = {
      {{}, ""},
      {{{2, 7}, {1, 7}, {0, 7}}, "1+3@7"},
      {{{2, 7}, {1, 7}, {0, 7}, {2, 7}, {1, 7}, {0, 7}}, "1+3@7 4+3@7"},  // a doubled night
      {{{1, 7}, {0, 7}, {1, 8}, {0, 8}}, "1+2@7 3+2@8"},
      {{{0, 7}, {0, 7}}, "1+1@7 2+1@7"},                  // one node, twice
      {{{5, 7}, {3, 7}, {5, 7}, {3, 7}}, "1+2@7 3+2@7"},  // record 1 not in use
      {{{2, 7}, {1, 8}, {0, 8}}, "1+1@7 2+2@8"},          // a run cut short, then the next night
      {{{2, 7}, {3, 7}}, "1+1@7 2+1@7"},
      // Node 40000 is kept to 16 bits as -25536 and still counts as high.
      {{{40000, 7}, {1, 7}, {0, 7}}, "1+3@7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.records), c.blocks);
}

TEST(Night, DatesReadAndWrittenAsQuorveltStoresThem) {
  EXPECT_EQ(NightDate(Day("12/20/91")), "1991-12-20");
  EXPECT_EQ(NightBulletinDate(Day("12/20/91")), "12/20/91");
  EXPECT_EQ(NightDate(Day("12/20/26")), "2026-12-20");  // stored as 1926
  EXPECT_EQ(NightDate(kBadDayStamp), "");
  struct Case {
    const char* text;
    bool ok;
    DayStamp day;
  } cases[] = {
      {"1991-12-20", true, Day("12/20/91")},
      {"12/20/91", true, Day("12/20/91")},
      {"2026-12-20", true, Day("12/20/26")},
      {"2000-02-29", true, Day("02/29/00")},
      {"1980-01-01", true, Day("01/01/80")},
      {"2079-12-31", true, Day("12/31/79")},  // the last day: 79 is 2079
      {"12/31/79", true, Day("12/31/79")},
      {"1991-04-31", false, 0},
      {"1991-13-01", false, 0},
      {"1979-12-31", false, 0},
      {"2080-01-01", false, 0},
      {"12-20-91", false, 0},
      {"1991-12-2x", false, 0},
      {"", false, 0},
      {"02/30/91", false, 0},
  };
  for (const Case& c : cases) {
    DayStamp day = 1234;
    EXPECT_EQ(ParseNight(c.text, &day), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(day, c.day) << c.text;
    }
  }
}

TEST(Night, TheCenturyTurnIsOneNight) {
  DayNumber before = 0, after = 0;
  ASSERT_TRUE(NightNumber(Day("12/31/99"), &before));
  ASSERT_TRUE(NightNumber(Day("01/01/00"), &after));
  EXPECT_EQ(after - before, 1);
}

std::string Check(std::vector<RunBlock> blocks, HistoryShape shape, int* findings) {
  std::string out;
  HistoryChecker checker([&](std::string_view line) { (out += line) += '\n'; });
  for (const RunBlock& b : blocks) checker.Add(b);
  *findings = checker.Finish("H", shape);
  return out;
}

TEST(HistoryChecker, SaysWhatItFoundAndWhere) {
  const DayStamp d19 = Day("12/19/91"), d20 = Day("12/20/91"), d24 = Day("12/24/91");
  struct Case {
    std::vector<RunBlock> blocks;
    HistoryShape shape;
    int findings;
    const char* text;
  } cases[] = {
      {{}, {0, 0, 0}, 0, "H: 0 records, 0 runs, 0 nights\nclean\n"},
      {{{1, 3, d19, 2, 0}, {4, 3, d20, 2, 0}},
       {120, 6, 0},
       0,
       "H: 6 records, 2 runs, 2 nights, 1991-12-19 to 1991-12-20\nclean\n"},
      {{{1, 3, d19, 2, 0}, {4, 3, d19, 2, 0}, {7, 3, d20, 2, 0}},
       {180, 9, 0},
       1,
       "records 4-6: 1991-12-19 again, first recorded by records 1-3: a doubled night\n"
       "H: 9 records, 3 runs, 2 nights, 1991-12-19 to 1991-12-20\n1 finding\n"},
      // A run cut short before node 0's record, then run again whole that
      // night: one finding, the cut run, which repair removes; the whole run
      // is no doubled night. And a last run that wrote one node's record only.
      {{{1, 3, d19, 2, 0}, {4, 2, d20, 2, 1}, {6, 3, d20, 2, 0}, {9, 1, Day("12/21/91"), 2, 2}},
       {180, 9, 0},
       2,
       "records 4-5: 1991-12-20 lacks node 0's record (the whole board): a run cut short, run "
       "again whole by records 6-8 ('quorvelt-history repair' removes it)\n"
       "record 9: 1991-12-21 lacks node 0's record (the whole board): the bulletin has no row "
       "for that night\n"
       "H: 9 records, 4 runs, 3 nights, 1991-12-19 to 1991-12-21\n2 findings\n"},
      // Cut short twice, then whole, then once more: the run right before the
      // whole one is its cut run; a run after the whole one doubles it.
      {{{1, 1, d20, 2, 2}, {2, 2, d20, 2, 1}, {4, 3, d20, 2, 0}, {7, 3, d20, 2, 0}},
       {180, 9, 0},
       3,
       "record 1: 1991-12-20 lacks node 0's record (the whole board): the bulletin has no row "
       "for that night\n"
       "records 2-3: 1991-12-20 lacks node 0's record (the whole board): a run cut short, run "
       "again whole by records 4-6 ('quorvelt-history repair' removes it)\n"
       "records 7-9: 1991-12-20 again, first recorded by records 4-6: a doubled night\n"
       "H: 9 records, 4 runs, 1 night, 1991-12-20 to 1991-12-20\n3 findings\n"},
      // Recorded whole before the cut run and its whole rerun: doubled, as is
      // a cut run after a whole one (drop-last-run is its mend), and a cut run
      // whose night comes again only after another night.
      {{{1, 3, d19, 2, 0}, {4, 2, d19, 2, 1}, {6, 3, d19, 2, 0}},
       {180, 9, 0},
       3,
       "records 4-5: 1991-12-19 again, first recorded by records 1-3: a doubled night\n"
       "records 4-5: 1991-12-19 lacks node 0's record (the whole board): a run cut short, run "
       "again whole by records 6-8 ('quorvelt-history repair' removes it)\n"
       "records 6-8: 1991-12-19 again, first recorded by records 1-3: a doubled night\n"
       "H: 9 records, 3 runs, 1 night, 1991-12-19 to 1991-12-19\n3 findings\n"},
      {{{1, 3, d19, 2, 0}, {4, 2, d19, 2, 1}},
       {100, 5, 0},
       2,
       "records 4-5: 1991-12-19 again, first recorded by records 1-3: a doubled night\n"
       "records 4-5: 1991-12-19 lacks node 0's record (the whole board): the bulletin has no "
       "row for that night\n"
       "H: 5 records, 2 runs, 1 night, 1991-12-19 to 1991-12-19\n2 findings\n"},
      {{{1, 2, d19, 2, 1}, {3, 3, d20, 2, 0}, {6, 3, d19, 2, 0}},
       {160, 8, 0},
       3,
       "records 1-2: 1991-12-19 lacks node 0's record (the whole board): the bulletin has no "
       "row for that night\n"
       "records 6-8: 1991-12-19 again, first recorded by records 1-2: a doubled night\n"
       "records 6-8: 1991-12-19 after 1991-12-20: the days go backwards\n"
       "H: 8 records, 3 runs, 2 nights, 1991-12-19 to 1991-12-20\n3 findings\n"},
      {{{1, 1, d20, 0, 0}, {2, 1, d19, 0, 0}},
       {40, 2, 0},
       1,
       "record 2: 1991-12-19 after 1991-12-20: the days go backwards\n"
       "H: 2 records, 2 runs, 2 nights, 1991-12-19 to 1991-12-20\n1 finding\n"},
      {{{1, 1, d20, 0, 0}, {2, 1, d24, 0, 0}},
       {40, 2, 0},
       1,
       "before record 2: 3 nights missing between 1991-12-20 and 1991-12-24\n"
       "H: 2 records, 2 runs, 2 nights, 1991-12-20 to 1991-12-24\n1 finding\n"},
      {{{1, 1, d19, 0, 0}, {2, 1, Day("12/21/91"), 0, 0}},
       {40, 2, 0},
       1,
       "before record 2: 1 night missing between 1991-12-19 and 1991-12-21\n"
       "H: 2 records, 2 runs, 2 nights, 1991-12-19 to 1991-12-21\n1 finding\n"},
      {{{1, 1, d19, 0, 0}, {2, 1, kBadDayStamp, 0, 0}, {3, 1, d20, 0, 0}},
       {60, 3, 0},
       1,
       "record 2: day -32768 is out of range (no date)\n"
       "H: 3 records, 3 runs, 3 nights, 1991-12-19 to 1991-12-20\n1 finding\n"},
      {{{1, 1, d19, 0, 0}},
       {27, 1, 7},
       1,
       "after record 1: a torn record of 7 bytes (offset 20)\n"
       "H: 1 record, 1 run, 1 night, 1991-12-19 to 1991-12-19\n1 finding\n"},
  };
  for (const Case& c : cases) {
    int findings = -1;
    EXPECT_EQ(Check(c.blocks, c.shape, &findings), c.text);
    EXPECT_EQ(findings, c.findings) << c.text;
  }
}

TEST(NightLister, OneLineARunTheNightOnItsFirst) {
  const DayStamp d19 = Day("12/19/91"), d20 = Day("12/20/91");
  std::string out;
  NightLister lister([&](std::string_view line) { (out += line) += '\n'; });
  lister.Add({1, 3, d19, 2, 0});
  lister.Add({4, 3, d20, 2, 0});
  lister.Add({7, 3, d20, 2, 0});
  lister.Add({10, 2, d19, 1, 0});
  // Cut short, then run again whole: the whole run is no doubled night.
  lister.Add({12, 2, Day("12/21/91"), 2, 1});
  lister.Add({14, 3, Day("12/21/91"), 2, 0});
  lister.Finish({340, 16, 0});
  EXPECT_EQ(out,
            "night       bulletin  run  records  record numbers       nodes\n"
            "1991-12-19  12/19/91    1        3  1-3                  2-0\n"
            "1991-12-20  12/20/91    1        3  4-6                  2-0\n"
            "                        2        3  7-9                  2-0  doubled\n"
            "1991-12-19  12/19/91    2        2  10-11                1-0  doubled\n"
            "1991-12-21  12/21/91    1        2  12-13                2-1\n"
            "                        2        3  14-16                2-0\n"
            "3 nights, 6 runs, 16 records\n");
}

// The first record of each run that check calls a doubled night, and of
// each that nights marks doubled.
std::vector<int32_t> DoubledByCheck(const std::vector<RunBlock>& blocks) {
  std::vector<int32_t> firsts;
  HistoryChecker checker([&](std::string_view line) {
    if (line.ends_with(": a doubled night")) {
      firsts.push_back(std::stoi(std::string(line.substr(line.find(' ') + 1))));
    }
  });
  for (const RunBlock& b : blocks) checker.Add(b);
  (void)checker.Finish("H", {});
  return firsts;
}
std::vector<int32_t> DoubledByNights(const std::vector<RunBlock>& blocks) {
  std::vector<int32_t> firsts;
  NightLister lister([&](std::string_view line) {
    if (line.ends_with("  doubled")) {  // the record numbers are the fifth column
      firsts.push_back(std::stoi(std::string(line.substr(36))));
    }
  });
  for (const RunBlock& b : blocks) lister.Add(b);
  lister.Finish({});
  return firsts;
}

// nights marks doubled exactly the runs check calls doubled nights, so it
// never points the sysop at drop-last-run for the good rerun of a cut run.
TEST(NightLister, MarksDoubledTheRunsCheckCallsDoubled) {
  const DayStamp d19 = Day("12/19/91"), d20 = Day("12/20/91");
  const RunBlock whole{0, 3, d19, 2, 0}, cut{0, 2, d19, 2, 1}, other{0, 3, d20, 2, 0};
  const struct {
    std::vector<RunBlock> runs;
    std::vector<int32_t> doubled;  // their first records
  } cases[] = {
      {{whole, whole}, {4}},         {{cut, whole}, {}},
      {{cut, whole, whole}, {6}},    {{cut, cut, whole, whole}, {8}},
      {{whole, cut, whole}, {4, 6}}, {{whole, cut}, {4}},
      {{cut, other, whole}, {6}},    {{cut, other, cut, whole}, {}},
  };
  for (const auto& c : cases) {
    std::vector<RunBlock> blocks = c.runs;
    int32_t first = 1;
    for (RunBlock& b : blocks) first += (b.first = first, b.count);
    EXPECT_EQ(DoubledByCheck(blocks), c.doubled) << testing::PrintToString(c.doubled);
    EXPECT_EQ(DoubledByNights(blocks), c.doubled) << testing::PrintToString(c.doubled);
  }
}

}  // namespace
}  // namespace quorvelt
