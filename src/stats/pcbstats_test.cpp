#include "stats/pcbstats.h"

#include <gtest/gtest.h>

#include "base/testing/counted_progress.h"
#include "dos/error_table.h"
#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

std::string InUse(int32_t n) { return StatsRecordBytes("SYSOP (HOME)", n, n + 1, n + 2, n + 3); }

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
    CountedProgress progress;
    CollectedTotals totals(3);  // what a table held before is no part of the reading
    EXPECT_TRUE(ReadPcbStats(files, progress, "PCBSTATS.DAT", 4376, &totals).status.ok());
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
  NoProgress none;
  CollectedTotals totals;
  EXPECT_TRUE(ReadPcbStats(files, none, "S", 1, &totals).status.ok());
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].counts.messages, -1);
  EXPECT_EQ(totals[0].counts.calls, 0x01020304);
  EXPECT_EQ(totals[0].counts.uploads, INT32_MIN);
  EXPECT_EQ(totals[0].counts.downloads, 7);
}

TEST(ReadPcbStats, ManyRecordsAndEveryOneCounted) {
  std::string many;
  for (int i = 0; i < 600; ++i) many += InUse(i);
  // In use or not, whole or a short last piece, each record read is counted.
  const struct {
    std::string bytes;
    int64_t records;
    size_t in_use;
    int32_t last_messages;  // the last entry's, read from its own record
  } cases[] = {{"", 0, 0, 0},
               {StatsRecordBytes("", 0, 0, 0, 0), 1, 0, 0},
               {InUse(1) + InUse(2).substr(0, 40), 2, 1, 1},
               {many, 600, 600, 599}};
  for (const auto& c : cases) {
    FakeHost host;
    host.AddFile("S", c.bytes);
    DosFiles files(host);
    CountedProgress progress;
    CollectedTotals totals;
    EXPECT_TRUE(ReadPcbStats(files, progress, "S", 1, &totals).status.ok());
    EXPECT_EQ(progress.records, c.records);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_FALSE(progress.counted_before_begin);
    ASSERT_EQ(totals.size(), c.in_use) << c.records;
    if (!totals.empty()) {
      EXPECT_EQ(totals.back().sourceIndex, static_cast<int16_t>(c.in_use - 1));
      EXPECT_EQ(totals.back().counts.messages, c.last_messages) << c.records;
    }
  }
}

TEST(ReadPcbStats, AMissingFileEndsTheRunBeforeItBegins) {
  const std::pair<std::string, const char*> cases[] = {{"MISSING.DAT", "File not found"},
                                                       {std::string(65, 'S'), "Bad filename"},
                                                       {"", "Bad filename"}};
  for (const auto& [name, text] : cases) {
    FakeHost host;
    DosFiles files(host);
    CountedProgress progress;
    CollectedTotals totals;
    const StatsReading read = ReadPcbStats(files, progress, name, 1, &totals);
    EXPECT_FALSE(read.status.ok());
    EXPECT_FALSE(read.opened);
    EXPECT_EQ(DosErrorText(read.status.number()), text);
    EXPECT_EQ(progress.records, -1);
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
  CountedProgress progress;
  CollectedTotals totals;
  EXPECT_TRUE(ReadPcbStats(files, progress, "S", 1, &totals).status.ok());
  EXPECT_EQ(progress.records, kMostStatsRecords);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[1].sourceIndex, -1);  // record 65,536, node 65,535 kept to 16 bits
  EXPECT_EQ(totals[1].counts.messages, 2);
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
    CountedProgress progress;
    CollectedTotals totals;
    const StatsReading read = ReadPcbStats(files, progress, "S", 1, &totals);
    EXPECT_FALSE(read.status.ok()) << failing_read;
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(DosErrorText(read.status.number()), "Device I/O error");
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(host.OpenCount(), 0);
  }
}

}  // namespace
}  // namespace quorvelt
