#include "stats/history.h"

#include <gtest/gtest.h>

#include "dos/error_table.h"
#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

DayTotals Entry(int16_t source, int32_t base) {
  return DayRecord(source, 4376, base, base + 1, base + 2, base + 3);
}

TEST(DayTotals, LayoutIsLittleEndianFieldByField) {
  DayTotals t = DayRecord(0x0102, -2, 0x03040506, -1, 0x7F000000, 1);
  char r[20];
  EncodeDayTotals(t, r);
  EXPECT_EQ(std::string(r, 20), std::string("\x02\x01\xfe\xff\x06\x05\x04\x03\xff\xff\xff\xff"
                                            "\x00\x00\x00\x7f\x01\x00\x00\x00",
                                            20));
  DayTotals back = DecodeDayTotals(r);
  EXPECT_EQ(back.sourceIndex, t.sourceIndex);
  EXPECT_EQ(back.day, t.day);
  EXPECT_EQ(back.counts.messages, t.counts.messages);
  EXPECT_EQ(back.counts.calls, t.counts.calls);
  EXPECT_EQ(back.counts.uploads, t.counts.uploads);
  EXPECT_EQ(back.counts.downloads, t.counts.downloads);
}

TEST(AppendHistory, BlocksAreAppendedLastEntryFirst) {
  const DayTotals e1 = Entry(0, 10), e2 = Entry(1, 20), e3 = Entry(2, 30);
  const std::string old60(60, 'o');
  struct Case {
    const char* name;
    bool exists;
    std::string before;
    CollectedTotals totals;
    std::string after;
  } cases[] = {
      {"first run", false, "", {e1, e2, e3}, HistoryBytes({e3, e2, e1})},
      {"60 bytes and two entries", true, old60, {e1, e2}, old60 + HistoryBytes({e2, e1})},
      {"no entry, no file", false, "", {}, ""},
      {"no entry, a file", true, old60, {}, old60},
      {"an empty file", true, "", {e1}, HistoryBytes({e1})},
      {"45 bytes", true, std::string(45, 'o'), {e1}, std::string(40, 'o') + HistoryBytes({e1})},
      // A torn last record, of any length, is written over by the new block.
      {"50 bytes", true, std::string(50, 'o'), {e1}, std::string(40, 'o') + HistoryBytes({e1})},
      {"59 bytes", true, std::string(59, 'o'), {e1}, std::string(40, 'o') + HistoryBytes({e1})},
      {"59 bytes, no entry", true, std::string(59, 'o'), {}, std::string(59, 'o')},
      {"30 bytes", true, std::string(30, 'o'), {e1}, std::string(20, 'o') + HistoryBytes({e1})},
  };
  for (const Case& c : cases) {
    FakeHost host;
    if (c.exists) host.AddFile("Quorvelt.Dat", c.before);
    DosFiles files(host);
    EXPECT_TRUE(AppendHistory(files, c.totals, "Quorvelt.Dat").ok()) << c.name;
    EXPECT_EQ(host.Bytes("Quorvelt.Dat"), c.after) << c.name;
    EXPECT_EQ(host.OpenCount(), 0);
  }
}

TEST(AppendHistory, TerminationWaitsUntilTheBlockIsWritten) {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", std::string(40, 'o'));
  DosFiles files(host);
  CollectedTotals totals(20000, Entry(0, 1));  // more than one write block
  EXPECT_TRUE(AppendHistory(files, totals, "Quorvelt.Dat").ok());
  ASSERT_GE(host.writes_held.size(), 2u);
  for (bool held : host.writes_held) EXPECT_TRUE(held);
  EXPECT_EQ(host.signal_holds, 0);
  // Also on the way out after a failure.
  host.FailOn(Op::kWrite, "Quorvelt.Dat", HostError::kNoSpace);
  EXPECT_FALSE(AppendHistory(files, totals, "Quorvelt.Dat").ok());
  EXPECT_EQ(host.signal_holds, 0);
}

TEST(AppendHistory, TwoRunsOnOneDayGiveTwoBlocks) {
  FakeHost host;
  DosFiles files(host);
  CollectedTotals totals = {Entry(0, 1), Entry(1, 2)};
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(AppendHistory(files, totals, "Quorvelt.Dat").ok());
  }
  std::string block = HistoryBytes({Entry(1, 2), Entry(0, 1)});
  EXPECT_EQ(host.Bytes("Quorvelt.Dat"), block + block);
}

TEST(AppendHistory, FailuresEndTheRunWithTheirError) {
  struct Case {
    const char* name;
    void (*arrange)(FakeHost&);
    const char* text;
    std::string after;
  } cases[] = {
      {"create fails",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Dat", HostError::kNoSpace); },
       "Disk is full", "missing"},
      // A name the host cannot look up is made afresh: its create says why not.
      {"lookup and create fail",
       [](FakeHost& h) {
         h.FailOn(Op::kInfo, "Quorvelt.Dat", HostError::kIo, 1, 0);
         h.FailOn(Op::kCreate, "Quorvelt.Dat", HostError::kNoSpace);
       },
       "Disk is full", "missing"},
      {"a directory of that name", [](FakeHost& h) { h.AddDirectory("Quorvelt.Dat"); },
       "Access denied", "missing"},
      {"held by another run",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.Dat", "keep");
         h.files["Quorvelt.Dat"].locked_elsewhere = HostLock::kExclusive;
       },
       "Sharing conflict", "keep"},
      {"read-only", [](FakeHost& h) { h.AddFile("Quorvelt.Dat", "keep", true); }, "Access denied",
       "keep"},
      {"write fails",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.Dat", "");
         h.write_limit = 0;
       },
       "Disk is full", ""},
      {"sync fails",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.Dat", "");
         h.FailOn(Op::kSync, "Quorvelt.Dat", HostError::kIo);
       },
       "Device I/O error", HistoryBytes({Entry(0, 1)})},
      // Without its size the block would land over the oldest days.
      {"size unknown",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.Dat", "keep");
         h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo);
       },
       "Device I/O error", "keep"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.arrange(host);
    DosFiles files(host);
    CollectedTotals totals = {Entry(0, 1)};
    const Status appended = AppendHistory(files, totals, "Quorvelt.Dat");
    EXPECT_FALSE(appended.ok()) << c.name;
    EXPECT_EQ(DosErrorText(appended.number()), c.text) << c.name;
    if (c.after != "missing") {
      EXPECT_EQ(host.Bytes("Quorvelt.Dat"), c.after) << c.name;
    } else {
      EXPECT_TRUE(!host.Has("Quorvelt.Dat") || host.files["Quorvelt.Dat"].is_directory) << c.name;
    }
  }
}

TEST(HistoryReadBack, ShortRecordsAreMarked) {
  FakeHost host;
  host.AddFile("H", HistoryBytes({Entry(0, 1), Entry(1, 2)}) + std::string(10, 'x'));
  DosFiles files(host);
  Result<DosHandle> h = files.DosOpen("H", Access::Read, Sharing::Compatibility);
  EXPECT_EQ(ReadHistoryRecord(files, *h, 3).status().number(), 62);
  Result<DayTotals> t = ReadHistoryRecord(files, *h, 2);
  EXPECT_TRUE(t.ok());
  EXPECT_EQ(t->sourceIndex, 1);
  t = ReadHistoryRecord(files, *h, 1);
  EXPECT_TRUE(t.ok());
  EXPECT_EQ(t->counts.messages, 1);
}

// Every cut of a history: whole records read back, the piece never does.
TEST(HistoryReadBack, EveryTruncation) {
  std::string full = HistoryBytes({Entry(0, 1), Entry(1, 2), Entry(0, 3)});
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    FakeHost host;
    host.AddFile("H", full.substr(0, cut));
    DosFiles files(host);
    Result<DosHandle> h = files.DosOpen("H", Access::Read, Sharing::Compatibility);
    int32_t count = ShapeOf(files.DosFileSize(*h).value()).ReadBackCount();
    int whole = 0;
    for (int32_t n = count; n >= 1; --n) {
      if (Result<DayTotals> t = ReadHistoryRecord(files, *h, n); t.ok()) {
        ++whole;
        EXPECT_EQ(t->counts.messages, n) << cut;
      }
    }
    EXPECT_EQ(whole, std::min<int>(count, static_cast<int>(cut / 20))) << cut;
  }
}

}  // namespace
}  // namespace quorvelt
