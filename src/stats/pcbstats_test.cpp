#include "stats/pcbstats.h"

#include <gtest/gtest.h>

#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

std::string InUse(int32_t n) { return StatsRecordBytes("SYSOP (HOME)", n, n + 1, n + 2, n + 3); }

std::vector<int> DotColumns(const Screen& s) {
  std::vector<int> columns;
  for (int c = 22; c <= 80; ++c) {
    if (s.Char(7, c) == '.' && s.Attribute(7, c) == 12) columns.push_back(c);
  }
  return columns;
}

TEST(ReadPcbStats, RecordsInUseBecomeEntries) {
  std::string paren_late(77, '\0');
  paren_late[54] = '(';
  std::string after_nuls(77, '\0');
  after_nuls[40] = '(';
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int16_t> sources;
  } cases[] = {
      {"empty", "", {}},
      {"one in use", InUse(1), {0}},
      {"paren at 54 only", paren_late, {}},
      {"paren after NULs", after_nuls, {0}},
      {"zero counters in use, set counters unused",
       StatsRecordBytes("A (B)", 0, 0, 0, 0) + StatsRecordBytes("NOBODY", 5, 5, 5, 5),
       {0}},
      {"records 1 and 3 of 3", InUse(1) + StatsRecordBytes("", 9, 9, 9, 9) + InUse(3), {0, 2}},
      {"short last piece", InUse(1) + InUse(2).substr(0, 40), {0}},
      {"short piece after a record in use", InUse(1) + std::string(50, '\0'), {0}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("PCBSTATS.DAT", c.bytes);
    DosFiles files(host);
    Screen screen;
    CollectedTotals totals;
    EXPECT_EQ(ReadPcbStats(files, screen, "PCBSTATS.DAT", 4376, &totals), PhaseResult::kContinue);
    std::vector<int16_t> sources;
    for (const DayTotals& t : totals) {
      sources.push_back(t.sourceIndex);
      EXPECT_EQ(t.day, 4376);
    }
    EXPECT_EQ(sources, c.sources) << c.name;
    EXPECT_EQ(host.OpenCount(), 0);
  }
}

TEST(ReadPcbStats, CountersAreSignedLittleEndian) {
  FakeHost host;
  host.AddFile("S", StatsRecordBytes("(", -1, 0x01020304, INT32_MIN, 7));
  DosFiles files(host);
  Screen screen;
  CollectedTotals totals;
  EXPECT_EQ(ReadPcbStats(files, screen, "S", 1, &totals), PhaseResult::kContinue);
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].messages, -1);
  EXPECT_EQ(totals[0].calls, 0x01020304);
  EXPECT_EQ(totals[0].uploads, INT32_MIN);
  EXPECT_EQ(totals[0].downloads, 7);
}

TEST(ReadPcbStats, ManyRecordsAndTheDotsThatShowThem) {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += InUse(i);
  FakeHost host;
  host.AddFile("S", bytes);
  DosFiles files(host);
  Screen screen;
  CollectedTotals totals;
  EXPECT_EQ(ReadPcbStats(files, screen, "S", 1, &totals), PhaseResult::kContinue);
  ASSERT_EQ(totals.size(), 600u);
  EXPECT_EQ(totals[599].sourceIndex, 599);
  EXPECT_EQ(totals[599].messages, 599);

  struct Case {
    int records;
    std::vector<int> dots;
    int cursor_column;
  };
  std::vector<int> all;
  for (int c = 22; c <= 77; ++c) all.push_back(c);
  std::vector<int> first55(all.begin() + 1, all.end());
  Case dot_cases[] = {{1, {}, 1}, {2, {23}, 23}, {110, first55, 77}, {112, all, 22}};
  for (const Case& c : dot_cases) {
    FakeHost h;
    std::string b;
    for (int i = 0; i < c.records; ++i) b += StatsRecordBytes("", 0, 0, 0, 0);
    h.AddFile("S", b);
    DosFiles f(h);
    Screen s;
    s.Clear();
    EXPECT_EQ(ReadPcbStats(f, s, "S", 1, &totals), PhaseResult::kContinue);
    EXPECT_EQ(DotColumns(s), c.dots) << c.records;
    EXPECT_EQ(s.CursorRow(), 7);
    EXPECT_EQ(s.CursorColumn(), c.cursor_column) << c.records;
    EXPECT_EQ(s.Char(7, 1), 'R');
    EXPECT_EQ(s.Attribute(7, 21), 12);
  }
}

TEST(ReadPcbStats, AMissingFileEndsTheRunWithItsText) {
  const std::pair<std::string, const char*> cases[] = {{"MISSING.DAT", "File not found"},
                                                       {std::string(65, 'S'), "Bad filename"},
                                                       {"", "Bad filename"}};
  for (const auto& [name, text] : cases) {
    FakeHost host;
    DosFiles files(host);
    Screen screen;
    screen.PlaceCursor(15, 10);
    CollectedTotals totals;
    EXPECT_EQ(ReadPcbStats(files, screen, name, 1, &totals), PhaseResult::kEndRun);
    std::string row;
    for (int c = 10; c < 10 + static_cast<int>(std::string(text).size()); ++c) {
      row += static_cast<char>(screen.Char(15, c));
    }
    EXPECT_EQ(row, text);
    EXPECT_EQ(screen.Char(7, 1), ' ');
  }
}

TEST(ReadPcbStats, ReadsNoMoreRecordsThanANodeNumberTellsApart) {
  // Record 65,537 would come back as record 1's node; it is not read.
  std::string bytes(static_cast<size_t>(kMostStatsRecords) * 77, '\0');
  bytes.replace(0, 77, InUse(1));
  bytes.replace(bytes.size() - 77, 77, InUse(2));
  bytes += InUse(3);
  FakeHost host;
  host.AddFile("S", bytes);
  DosFiles files(host);
  Screen screen;
  CollectedTotals totals;
  EXPECT_EQ(ReadPcbStats(files, screen, "S", 1, &totals), PhaseResult::kContinue);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[1].sourceIndex, -1);  // record 65,536, node 65,535 kept to 16 bits
  EXPECT_EQ(totals[1].messages, 2);
}

TEST(ReadPcbStats, AReadErrorEndsTheRunAndIsNoEndOfFile) {
  using Op = FakeHost::Op;
  // The first read is the end-of-file test of record 1; later ones come
  // from the block cache until the next 128 KiB block.
  for (int failing_read : {1, 2}) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += InUse(i);
    FakeHost host;
    host.AddFile("S", bytes);
    host.FailOn(Op::kRead, "S", HostError::kIo, failing_read);
    DosFiles files(host);
    Screen screen;
    screen.Clear();
    screen.PlaceCursor(7, 1);
    CollectedTotals totals;
    EXPECT_EQ(ReadPcbStats(files, screen, "S", 1, &totals), PhaseResult::kEndRun) << failing_read;
    EXPECT_EQ(host.OpenCount(), 0);
    std::string row;
    for (int r = 7; r <= 8; ++r) {
      for (int c = 1; c <= 80; ++c) row += static_cast<char>(screen.Char(r, c));
    }
    EXPECT_NE(row.find("Error: Device I/O error"), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace quorvelt
