#include "bulletin/rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dates/formdate.h"
#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

const CalendarDate kToday{12, 25, 1991};

// The row as laid out: colour, 6 blanks, date, 5 blanks, then calls,
// messages, downloads and uploads, each a 7-wide field followed by 8 blanks.
std::string Row(const std::string& colour, const std::string& date, const char* calls,
                const char* messages, const char* downloads, const char* uploads) {
  auto field = [](const char* s) { return std::string(7 - std::string(s).size(), ' ') + s; };
  const std::string gap(8, ' ');
  return colour + std::string(6, ' ') + date + std::string(5, ' ') + field(calls) + gap +
         field(messages) + gap + field(downloads) + gap + field(uploads) + gap + "@X00\r\n";
}

RunSettings Settings(const char* type) {
  RunSettings s;
  s.RowColor = "@X0F";
  s.SeparatorColor = "@X0F";
  s.BulletinType = type;
  return s;
}

struct Written {
  BulletinOutcome outcome;
  std::string rows;  // the work file after its seven heading lines
  Screen screen;
};

Written Write(const RunSettings& settings, const std::string& history,
              FakeHost* host_in = nullptr) {
  FakeHost local;
  FakeHost& host = host_in ? *host_in : local;
  if (!host.Has("Quorvelt.Dat")) host.AddFile("Quorvelt.Dat", history);
  HeadingLines heading;
  for (int i = 0; i < 7; ++i) heading[i] = "H" + std::to_string(i + 1);
  DosFiles files(host);
  Written w;
  w.screen.Clear();
  w.outcome = WriteBulletin(files, w.screen, heading, settings);
  std::string work = host.Bytes("Quorvelt.Tmp");
  std::string head = "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n";
  if (w.outcome.write_error == 0) {
    EXPECT_EQ(work.substr(0, head.size()), head);
  }
  w.rows = work.size() >= head.size() ? work.substr(head.size()) : "";
  EXPECT_EQ(host.OpenCount(), 0);
  return w;
}

TEST(Rows, StylesAndColours) {
  DayTotals a{0, 4376, 2, 1, 4, 3};  // messages, calls, uploads, downloads
  DayTotals b{0, 4375, 20, 10, 40, 30};
  DayTotals node{1, 4375, 9, 9, 9, 9};
  std::string sep = "@X0C" + std::string(79, '\xc4') + "@X00\r\n";
  struct Case {
    const char* name;
    RunSettings settings;
    std::string history;
    std::string rows;
  } cases[] = {
      {"single", Settings("SINGLE"), HistoryBytes({b, a}),
       Row("@X0F", "12/24/91", "1", "2", "3", "4") +
           Row("@X0F", "12/23/91", "10", "20", "30", "40")},
      {"other words are single", Settings("FANCY"), HistoryBytes({a}),
       Row("@X0F", "12/24/91", "1", "2", "3", "4")},
      {"greenbar, 3 records", Settings("GREENBAR"), HistoryBytes({a, b, a}),
       Row("@X38", "12/24/91", "1", "2", "3", "4") +
           Row("@X78", "12/23/91", "10", "20", "30", "40") +
           Row("@X38", "12/24/91", "1", "2", "3", "4")},
      {"greenbar, 4 records", Settings("GREENBAR"), HistoryBytes({a, a, a, b}),
       Row("@X78", "12/23/91", "10", "20", "30", "40") +
           Row("@X38", "12/24/91", "1", "2", "3", "4") +
           Row("@X78", "12/24/91", "1", "2", "3", "4") +
           Row("@X38", "12/24/91", "1", "2", "3", "4")},
      {"greenbar parity skips a node record", Settings("GREENBAR"), HistoryBytes({a, node, b}),
       Row("@X38", "12/23/91", "10", "20", "30", "40") +
           Row("@X38", "12/24/91", "1", "2", "3", "4")},
  };
  cases[1].settings.BulletinType = "FANCY";
  RunSettings dbl = Settings("DOUBLE");
  dbl.SeparatorColor = "@X0C";
  Written d = Write(dbl, HistoryBytes({b, a}));
  EXPECT_EQ(d.rows, Row("@X0F", "12/24/91", "1", "2", "3", "4") + sep +
                        Row("@X0F", "12/23/91", "10", "20", "30", "40") + sep);
  for (Case& c : cases) {
    Written w = Write(c.settings, c.history);
    EXPECT_EQ(w.rows, c.rows) << c.name;
    EXPECT_TRUE(w.outcome.written) << c.name;
  }
}

// Every stamp: the row date is what FORMDATE makes of the stamp's text with
// "MM/DD/YY", or, where FORMDATE refuses the date, that text's own digits.
TEST(Rows, RowDatesAreFormDateOfTheStampText) {
  for (int stamp = -32768; stamp <= 32767; ++stamp) {
    std::string text = DayStampToText(static_cast<DayStamp>(stamp));
    std::string formatted;
    int16_t status;
    FormDate(text, "MM/DD/YY", formatted, status, kToday);
    if (status != 0)
      formatted = text.substr(0, 2) + "/" + text.substr(3, 2) + "/" + text.substr(8, 2);
    char row[8];
    RowDate(static_cast<DayStamp>(stamp), row);
    ASSERT_EQ(std::string(row, 8), formatted) << stamp;
  }
}

TEST(Rows, CountersAndDates) {
  struct Case {
    DayTotals record;
    std::string row;
  } cases[] = {
      {{0, 4376, 999999, 0, 1234567, -5}, Row("@X0F", "12/24/91", "0", "999,999", "-5", "%34,567")},
      {{0, 1, -1234, INT32_MAX, 1000, 12345},
       Row("@X0F", "01/01/80", "%83,647", "-1,234", "12,345", "1,000")},
      {{0, -29160, 0, 0, 0, 0}, Row("@X0F", "02/29/00", "0", "0", "0", "0")},
      {{0, -32768, 0, 0, 0, 0}, Row("@X0F", "%%/%%/%%", "0", "0", "0", "0")},
      {{0, 31412, 0, 0, 0, 0}, Row("@X0F", "%%/%%/%%", "0", "0", "0", "0")},
      {{0, -29219, 0, 0, 0, 0}, Row("@X0F", "01/01/00", "0", "0", "0", "0")},
  };
  for (const Case& c : cases) {
    Written w = Write(Settings(""), HistoryBytes({c.record}));
    EXPECT_EQ(w.rows, c.row) << c.record.day;
  }
}

TEST(Rows, WhatGetsPublished) {
  DayTotals a{0, 4376, 1, 1, 1, 1};
  DayTotals node{2, 4376, 1, 1, 1, 1};
  struct Case {
    const char* name;
    std::string history;
    bool written;
    size_t rows;
  } cases[] = {
      {"empty history", "", false, 0},
      {"10 bytes", std::string(10, 'x'), false, 0},
      {"only node records", HistoryBytes({node, node}), true, 0},
      {"short last record", HistoryBytes({a}) + std::string(10, '\0'), true, 1},
  };
  for (const Case& c : cases) {
    Written w = Write(Settings(""), c.history);
    EXPECT_EQ(w.outcome.written, c.written) << c.name;
    EXPECT_EQ(w.rows.size(), c.rows * Row("@X0F", "12/24/91", "1", "1", "1", "1").size()) << c.name;
    EXPECT_EQ(w.outcome.write_error, 0);
  }
}

TEST(Rows, AFailedWriteIsNeverPublished) {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", HistoryBytes({{0, 4376, 1, 1, 1, 1}}));
  host.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kNoSpace);
  Written w = Write(Settings(""), "", &host);
  EXPECT_FALSE(w.outcome.written);
  EXPECT_EQ(w.outcome.write_error, 61);
}

TEST(Rows, FailuresToOpenEndTheRun) {
  struct Case {
    const char* name;
    void (*arrange)(FakeHost&);
    const char* message;
  } cases[] = {
      {"no history", [](FakeHost& h) { h.files.erase("Quorvelt.Dat"); },
       "Error: Quorvelt.Dat File not found"},
      {"work file create",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kAccessDenied); },
       "Error: Access denied"},
      {"work file create, no reason given",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kOther); },
       "Error: Directory is full"},
      {"work file open",
       [](FakeHost& h) { h.FailOn(Op::kOpen, "Quorvelt.Tmp", HostError::kTooManyOpen); },
       "Error: Too many handles"},
      // Without its size the history would yield no row and no reason.
      {"the history's size",
       [](FakeHost& h) { h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo); },
       "Error: Quorvelt.Dat Device I/O error"},
      // Where the work file goes, a directory: read-only, it is that conflict.
      {"a directory as the work file", [](FakeHost& h) { h.AddDirectory("Quorvelt.Tmp"); },
       "Error: Access denied"},
      {"a read-only directory as the work file",
       [](FakeHost& h) {
         h.AddDirectory("Quorvelt.Tmp");
         h.files["Quorvelt.Tmp"].read_only = true;
       },
       "Error: Read-only conflict"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", "");
    c.arrange(host);
    HeadingLines heading;
    DosFiles files(host);
    Screen screen;
    screen.Clear();
    screen.PlaceCursor(7, 1);
    BulletinOutcome o = WriteBulletin(files, screen, heading, Settings(""));
    EXPECT_EQ(o.result, PhaseResult::kEndRun) << c.name;
    std::string row;
    for (int col = 1; col <= 80; ++col) row += static_cast<char>(screen.Char(7, col));
    EXPECT_EQ(row.substr(0, std::string(c.message).size()), c.message) << c.name;
  }
}

TEST(Rows, DotsOnePerFourRecordsWrapAndStayInTheWindow) {
  struct Case {
    int records;
    int last_row, last_column, console_row;
  } cases[] = {{3, 0, 0, 8},
               {4, 8, 24, 8},
               {204, 8, 74, 8},
               {208, 9, 1, 9},
               {208 + 296 * 13, 22, 1, 22},
               {208 + 296 * 14, 22, 1, 22}};
  for (const Case& c : cases) {
    std::string history(static_cast<size_t>(c.records) * 20, '\0');
    Written w = Write(Settings(""), history);
    EXPECT_EQ(w.outcome.console_row, c.console_row) << c.records;
    EXPECT_EQ(w.screen.Char(8, 1), 'C');
    EXPECT_EQ(w.screen.Attribute(8, 1), 13);
    if (c.last_row) {
      EXPECT_EQ(w.screen.CursorRow(), c.last_row) << c.records;
      EXPECT_EQ(w.screen.CursorColumn(), c.last_column) << c.records;
      EXPECT_EQ(w.screen.Char(c.last_row, c.last_column), '.');
    } else {
      EXPECT_EQ(w.screen.CursorColumn(), 1);
    }
    EXPECT_EQ(w.screen.Char(8, 23), ' ');
    EXPECT_EQ(w.screen.Char(23, 1), ' ');
  }
}

TEST(Rows, OneWriteFailureAmongManyIsNeverPublished) {
  // The second 128 KiB piece fails, the ones after it succeed.
  std::string history;
  for (int i = 0; i < 6000; ++i) history += HistoryBytes({{0, 4376, 1, 1, 1, 1}});
  FakeHost host;
  host.AddFile("Quorvelt.Dat", history);
  host.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kIo, 3);
  Written w = Write(Settings(""), "", &host);
  EXPECT_FALSE(w.outcome.written);
  EXPECT_EQ(w.outcome.write_error, 57);
  EXPECT_EQ(w.outcome.result, PhaseResult::kContinue);
}

TEST(Rows, BlocksSharedOutOverThreadsGiveTheVeryBytesOfOneThread) {
  // Nine thousand records of three nodes (rows past one write block), an
  // odd block size so slices and blocks end anywhere, and a torn last record.
  std::string history;
  for (int i = 0; i < 9001; ++i) {
    history += HistoryBytes({{static_cast<int16_t>(i % 3), static_cast<int16_t>(4000 + i / 3), i,
                              i * 7, i * 11, i * 1000}});
  }
  history += std::string(13, 'x');
  for (const char* style : {"SINGLE", "DOUBLE", "GREENBAR"}) {
    RunSettings settings = Settings(style);
    struct Built {
      std::string work;
      std::string screen;
      BulletinOutcome outcome;
    };
    auto build = [&](const RowThreads& threads, int failing_write = 0) {
      FakeHost host;
      host.AddFile("Quorvelt.Dat", history);
      if (failing_write != 0) {
        host.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kNoSpace, failing_write);
      }
      HeadingLines heading;
      for (int i = 0; i < 7; ++i) heading[i] = "H" + std::to_string(i + 1);
      DosFiles files(host);
      Screen screen;
      screen.Clear();
      Built b;
      b.outcome = WriteBulletin(files, screen, heading, settings, threads);
      b.work = host.Bytes("Quorvelt.Tmp");
      for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) b.screen += static_cast<char>(screen.Char(r, c));
      }
      return b;
    };
    const Built one = build({INT32_MAX, 1 << 16, 1});
    for (unsigned threads : {2u, 3u, 8u}) {
      const Built many = build({1, 333, threads});
      EXPECT_EQ(many.work, one.work) << style << " " << threads;
      EXPECT_EQ(many.screen, one.screen) << style << " " << threads;
      EXPECT_EQ(many.outcome.written, one.outcome.written);
      EXPECT_EQ(many.outcome.console_row, one.outcome.console_row);
      // A failed write of the rows keeps them from being published.
      const Built failed = build({1, 333, threads}, 1);
      EXPECT_FALSE(failed.outcome.written) << style << " " << threads;
      EXPECT_EQ(failed.outcome.write_error, 61);
      EXPECT_EQ(failed.screen, one.screen);
    }
    EXPECT_GT(one.work.size(), size_t{DosFiles::kBlockSize});
  }
}

TEST(Rows, WorkersGoByTheRowsOfABlockAndTheCpusTheRunMayUse) {
  const struct {
    int32_t rows;
    unsigned cpus, workers;
  } cases[] = {
      {1000000, 1, 0},  // one CPU formats the rows itself
      {0, 2, 1},       {1024, 15, 1},   {1025, 15, 2}, {5400, 15, 6},      {1000000, 15, 8},
      {1000000, 2, 1}, {1000000, 4, 3}, {650, 4, 1},   {INT32_MAX, 15, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowWorkers(c.rows, c.cpus), c.workers) << c.rows << " rows, " << c.cpus << " CPUs";
  }
}

TEST(Rows, TheCpusAreAskedForOnlyByALongHistorySizedByThem) {
  // Every record a row at the newest end and one in forty further back, so
  // batches call for several workers and then for one.
  std::string history;
  for (int i = 0; i < 12000; ++i) {
    const int16_t node = static_cast<int16_t>(i >= 7000 ? 0 : i % 40);
    history += HistoryBytes({{node, static_cast<int16_t>(4000 + i / 3), i, i * 3, i * 5, i * 9}});
  }
  auto build = [&](const RowThreads& threads, unsigned cpus, int* lookups) {
    FakeHost host;
    host.cpus = cpus;
    host.AddFile("Quorvelt.Dat", history);
    HeadingLines heading;
    DosFiles files(host);
    Screen screen;
    screen.Clear();
    (void)WriteBulletin(files, screen, heading, Settings("GREENBAR"), threads);
    *lookups = host.cpu_lookups;
    std::string shown;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) shown += static_cast<char>(screen.Char(r, c));
    }
    return host.Bytes("Quorvelt.Tmp") + shown;
  };
  int lookups = 0;
  const std::string one = build({INT32_MAX, 1 << 16, 0}, 4, &lookups);
  EXPECT_EQ(lookups, 0) << "a short history";
  EXPECT_EQ(build({1, 5000, 3}, 4, &lookups), one);
  EXPECT_EQ(lookups, 0) << "threads given";
  for (unsigned cpus : {1u, 2u, 3u, 15u}) {
    EXPECT_EQ(build({1, 5000, 0}, cpus, &lookups), one) << cpus << " CPUs";
    EXPECT_EQ(lookups, 1) << cpus << " CPUs";
  }
  // Batches that end inside a block, of one row and more; the rows found
  // by this thread (never dense), or by the workers too (always dense).
  for (int32_t dense : {0, 16, INT32_MAX}) {
    for (int32_t batch : {1, 7, 1000}) {
      EXPECT_EQ(build({1, 333, 0, batch, dense}, 15, &lookups), one) << batch << " " << dense;
      EXPECT_EQ(build({1, 333, 3, batch, dense}, 15, &lookups), one) << batch << " " << dense;
      EXPECT_EQ(build({1, 333, 0, batch, dense}, 1, &lookups), one) << batch << " " << dense;
    }
  }
}

// The last block of a long history: whole, one record short of whole, and
// record 1 alone, in batches of rows that end anywhere, each of them the very
// bytes and screen of one thread. A run that never reached its end would
// fill the fake disk, which ends the test program rather than hang it (or,
// writing nothing, meet the test's time limit).
TEST(Rows, TheLastBlockIsWrittenWhateverItHolds) {
  struct Case {
    int32_t records, block;
    unsigned threads;
    int32_t batch = RowThreads{}.batch_rows;
  } cases[] = {
      {1, 64, 2},      {64, 64, 2},       {63, 64, 3},       {65, 64, 2},        {128, 64, 3},
      {127, 64, 8},    {129, 64, 2},      {129, 64, 8},      {193, 64, 3},       {191, 64, 2},
      {192, 64, 8},    {1000, 333, 3},    {999, 333, 2},     {1001, 333, 8},     {3 * 7 + 1, 7, 3},
      {129, 64, 2, 1}, {129, 64, 3, 103}, {129, 64, 2, 104}, {1001, 333, 8, 80},
  };
  auto history_of = [](int32_t records) {
    std::string history;
    for (int32_t i = 0; i < records; ++i) {
      history += HistoryBytes({{static_cast<int16_t>(i % 5 == 4), static_cast<int16_t>(4000 + i),
                                i + 1, 2 * i, 3 * i, 4 * i}});
    }
    return history;
  };
  for (const char* style : {"SINGLE", "GREENBAR"}) {
    auto build = [&](const std::string& history, const RowThreads& threads, size_t limit) {
      FakeHost host;
      host.size_limit = limit;
      host.AddFile("Quorvelt.Dat", history);
      HeadingLines heading;
      DosFiles files(host);
      Screen screen;
      screen.Clear();
      BulletinOutcome outcome = WriteBulletin(files, screen, heading, Settings(style), threads);
      std::string seen = host.Bytes("Quorvelt.Tmp");
      for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) seen += static_cast<char>(screen.Char(r, c));
      }
      EXPECT_TRUE(outcome.written);
      return seen;
    };
    for (const Case& c : cases) {
      const std::string history = history_of(c.records);
      const std::string one = build(history, {INT32_MAX, 1 << 16, 1}, SIZE_MAX);
      const std::string many = build(history, {1, c.block, c.threads, c.batch}, 4 * one.size());
      // Where they part, if they do: the strings themselves are too long to read.
      const auto parted = std::mismatch(many.begin(), many.end(), one.begin(), one.end());
      EXPECT_TRUE(many == one) << style << ": " << c.records << " records, blocks of " << c.block
                               << ", " << c.threads << " threads, batches of " << c.batch << ": "
                               << many.size() << " bytes, not " << one.size() << ", from byte "
                               << (parted.first - many.begin());
    }
  }
}

// Which path a long history takes shows in how much a failed read loses:
// after the probe of the newest block, the third read is of the second
// block of records on the sparse path and of all that is left below five
// blocks on the dense one. Every record but those of the newest block
// makes a row; the newest block holds the fewest rows that are dense, or
// one fewer.
TEST(Rows, TheNewestBlockDecidesWhetherTheRowsAreDense) {
  const int32_t block = RowThreads{}.block_records;
  const struct {
    int32_t dense_rows_per;
    bool dense;
  } cases[] = {
      {16, true}, {16, false}, {4, true},  {4, false},
      {1, true},  {1, false},  {0, false},  // 0: never dense, even when every record is a row
  };
  const RowFormatter formatter(Settings("SINGLE"));
  for (const auto& c : cases) {
    const int32_t fewest =
        c.dense_rows_per == 0 ? block : (block + c.dense_rows_per - 1) / c.dense_rows_per;
    const int32_t newest_rows = c.dense ? fewest : fewest - 1;
    std::string history;
    for (int32_t i = 0; i < 8 * block; ++i) {
      const bool row = i < 7 * block || i - 7 * block < newest_rows;
      history += HistoryBytes(
          {{static_cast<int16_t>(row ? 0 : 2), static_cast<int16_t>(4000 + i % 3000), i, i, i, i}});
    }
    auto bytes = [&](bool failing) {
      FakeHost host;
      host.AddFile("Quorvelt.Dat", history);
      if (failing) host.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo, 3);
      HeadingLines heading;
      DosFiles files(host);
      Screen screen;
      (void)WriteBulletin(files, screen, heading, Settings("SINGLE"),
                          {1, block, 2, RowThreads{}.batch_rows, c.dense_rows_per});
      return host.Bytes("Quorvelt.Tmp").size();
    };
    const size_t lost = static_cast<size_t>(c.dense ? 3 * block : block);
    EXPECT_EQ(bytes(false) - bytes(true), lost * formatter.RowBytes())
        << "a row per " << c.dense_rows_per << ", " << newest_rows << " newest rows";
  }
}

}  // namespace
}  // namespace quorvelt
