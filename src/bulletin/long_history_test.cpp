#include "bulletin/long_history.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/counted_progress.h"
#include "bulletin/rows.h"
#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

RunSettings Settings(const char* type) {
  RunSettings s;
  s.RowColor = "@X0F";
  s.SeparatorColor = "@X0F";
  s.Style = StyleOf(type);
  return s;
}

TEST(LongHistory, BlocksSharedOutOverThreadsGiveTheVeryBytesOfOneThread) {
  // Nine thousand records of three nodes (rows past one write block), an
  // odd block size so slices and blocks end anywhere, and a torn last record.
  std::string history;
  for (int i = 0; i < 9001; ++i) {
    history +=
        HistoryBytes({DayRecord(static_cast<int16_t>(i % 3), static_cast<int16_t>(4000 + i / 3), i,
                                i * 7, i * 11, i * 1000)});
  }
  history += std::string(13, 'x');
  for (const char* style : {"SINGLE", "DOUBLE", "GREENBAR"}) {
    RunSettings settings = Settings(style);
    struct Built {
      std::string work;
      int64_t counted = 0;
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
      CountedProgress progress;
      Built b;
      b.outcome = WriteBulletin(files, progress, heading, settings, threads);
      b.work = host.Bytes("Quorvelt.Tmp");
      b.counted = progress.records;
      return b;
    };
    const Built one = build({INT32_MAX, 1 << 16, 1});
    for (unsigned threads : {2u, 3u, 8u}) {
      const Built many = build({1, 333, threads});
      EXPECT_EQ(many.work, one.work) << style << " " << threads;
      EXPECT_EQ(many.counted, one.counted) << style << " " << threads;
      EXPECT_EQ(many.outcome.written, one.outcome.written);
      // A failed write of the rows keeps them from being published.
      const Built failed = build({1, 333, threads}, 1);
      EXPECT_FALSE(failed.outcome.written) << style << " " << threads;
      EXPECT_EQ(failed.outcome.status.number(), 61);
      EXPECT_EQ(failed.counted, one.counted);
    }
    EXPECT_GT(one.work.size(), size_t{DosFiles::kBlockSize});
  }
}

TEST(LongHistory, WorkersGoByTheRowsOfABlockAndTheCpusTheRunMayUse) {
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

TEST(LongHistory, TheCpusAreAskedForOnlyByALongHistorySizedByThem) {
  // Every record a row at the newest end and one in forty further back, so
  // batches call for several workers and then for one.
  std::string history;
  for (int i = 0; i < 12000; ++i) {
    const int16_t node = static_cast<int16_t>(i >= 7000 ? 0 : i % 40);
    history +=
        HistoryBytes({DayRecord(node, static_cast<int16_t>(4000 + i / 3), i, i * 3, i * 5, i * 9)});
  }
  auto build = [&](const RowThreads& threads, unsigned cpus, int* lookups) {
    FakeHost host;
    host.cpus = cpus;
    host.AddFile("Quorvelt.Dat", history);
    HeadingLines heading;
    DosFiles files(host);
    CountedProgress progress;
    (void)WriteBulletin(files, progress, heading, Settings("GREENBAR"), threads);
    *lookups = host.cpu_lookups;
    return host.Bytes("Quorvelt.Tmp") + std::to_string(progress.records);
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
// bytes and records counted of one thread. A run that never reached its end would
// fill the fake disk, which ends the test program rather than hang it (or,
// writing nothing, meet the test's time limit).
TEST(LongHistory, TheLastBlockIsWrittenWhateverItHolds) {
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
      history +=
          HistoryBytes({DayRecord(static_cast<int16_t>(i % 5 == 4), static_cast<int16_t>(4000 + i),
                                  i + 1, 2 * i, 3 * i, 4 * i)});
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
      CountedProgress progress;
      BulletinOutcome outcome = WriteBulletin(files, progress, heading, Settings(style), threads);
      std::string seen = host.Bytes("Quorvelt.Tmp") + std::to_string(progress.records);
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
TEST(LongHistory, TheNewestBlockDecidesWhetherTheRowsAreDense) {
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
      history += HistoryBytes({DayRecord(static_cast<int16_t>(row ? 0 : 2),
                                         static_cast<int16_t>(4000 + i % 3000), i, i, i, i)});
    }
    auto bytes = [&](bool failing) {
      FakeHost host;
      host.AddFile("Quorvelt.Dat", history);
      if (failing) host.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo, 3);
      HeadingLines heading;
      DosFiles files(host);
      NoProgress none;
      (void)WriteBulletin(files, none, heading, Settings("SINGLE"),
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
