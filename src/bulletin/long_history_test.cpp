#include "bulletin/long_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

struct Built {
  std::string work;     // the work file
  std::string counted;  // the records its progress was told of
  BulletinOutcome outcome;
};

// The bulletin WriteBulletin makes of `history` on `host`.
Built Build(FakeHost& host, const std::string& history, const char* style,
            const RowThreads& threads) {
  host.AddFile("Quorvelt.Dat", history);
  HeadingLines heading;
  for (int i = 0; i < 7; ++i) heading[i] = "H" + std::to_string(i + 1);
  DosFiles files(host);
  CountedProgress progress;
  Built b;
  b.outcome = WriteBulletin(files, progress, heading, Settings(style), threads);
  b.work = host.Bytes("Quorvelt.Tmp");
  b.counted = std::to_string(progress.begun) + " " + std::to_string(progress.records);
  return b;
}

// A history of `records` records whose node is `node(i)` for the i-th.
template <typename Node>
std::string HistoryOf(int32_t records, Node node) {
  std::string history;
  for (int32_t i = 0; i < records; ++i) {
    history +=
        HistoryBytes({DayRecord(static_cast<int16_t>(node(i)), static_cast<int16_t>(4000 + i / 3),
                                i + 1, i * 7, i * 11, i * 1000)});
  }
  return history;
}

// The bytes and the progress of the one-part case, whatever the history's length.
constexpr RowThreads kOnePart{INT32_MAX, 1 << 16, 1};

TEST(LongHistory, BlocksSharedOutOverThreadsGiveTheVeryBytesOfOneThread) {
  // Nine thousand records of three nodes (rows past one write block), an
  // odd block size so slices and blocks end anywhere, and a torn last record.
  std::string history = HistoryOf(9001, [](int32_t i) { return i % 3; });
  history += std::string(13, 'x');
  for (const char* style : {"SINGLE", "DOUBLE", "GREENBAR"}) {
    auto build = [&](const RowThreads& threads, int failing_write = 0) {
      FakeHost host;
      if (failing_write != 0) {
        host.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kNoSpace, failing_write);
      }
      return Build(host, history, style, threads);
    };
    const Built one = build(kOnePart);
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
  // blocks call for several workers and then for one.
  const std::string history = HistoryOf(12000, [](int32_t i) { return i < 5000 ? 0 : i % 40; });
  auto build = [&](const RowThreads& threads, unsigned cpus, int* lookups) {
    FakeHost host;
    host.cpus = cpus;
    const Built b = Build(host, history, "GREENBAR", threads);
    *lookups = host.cpu_lookups;
    return b.work + b.counted;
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
  // Rows found by the workers in blocks of one file block and of several,
  // gathered by this thread into batches that end inside a block, of one row
  // and more, or read apart in chunks of one block and more; the workers
  // sized by the CPUs, given, or none.
  for (int32_t dense : {0, 16, INT32_MAX}) {
    for (int32_t shared : {1, 5}) {
      for (int32_t batch : {1, 7, 1000}) {
        const int32_t apart = batch == 1000 ? 32 : 0, chunk = batch == 7 ? 1 : 3;
        const auto with = [&](unsigned threads) {
          return RowThreads{1, 333, threads, shared, batch, dense, apart, chunk};
        };
        const std::string at = std::to_string(dense) + " " + std::to_string(shared) + " " +
                               std::to_string(batch) + " " + std::to_string(apart);
        EXPECT_EQ(build(with(0), 15, &lookups), one) << at;
        EXPECT_EQ(build(with(3), 15, &lookups), one) << at;
        EXPECT_EQ(build(with(0), 1, &lookups), one) << at;
      }
    }
  }
}

// Every record of PCBSTATS.DAT record 1 makes a row and no other does,
// wherever it falls among the records tested together: a lone row at each
// place of a short history, rows a few records apart, every record, none.
TEST(LongHistory, EveryRecordOneMakesARowAndNoOtherDoes) {
  const RowFormatter formatter(Settings("GREENBAR"));
  std::vector<std::vector<bool>> shapes;
  for (int at = 0; at < 9; ++at) {
    std::vector<bool> lone(9, false);
    lone[static_cast<size_t>(at)] = true;
    shapes.push_back(lone);
  }
  for (int apart : {1, 3, 5, 7, 101}) {
    std::vector<bool> spaced(203);
    for (size_t i = 0; i < spaced.size(); ++i) spaced[i] = i % static_cast<size_t>(apart) == 2;
    shapes.push_back(spaced);
  }
  shapes.push_back(std::vector<bool>(30, false));
  for (const std::vector<bool>& rows : shapes) {
    const auto records = static_cast<int32_t>(rows.size());
    const auto node = [&rows](int32_t i) { return rows[static_cast<size_t>(i)] ? 0 : 3; };
    std::string expected;
    for (int32_t i = records - 1; i >= 0; --i) {
      if (node(i) != 0) continue;
      std::string row(formatter.RowBytes(), ' ');
      const DayTotals record =
          DayRecord(0, static_cast<int16_t>(4000 + i / 3), i + 1, i * 7, i * 11, i * 1000);
      formatter.Format(record, (i + 1) % 2 != 0, row.data());
      expected += row;
    }
    for (const RowThreads& threads : {kOnePart, RowThreads{1, 10, 2, 1, 3, 0}}) {
      FakeHost host;
      const Built b = Build(host, HistoryOf(records, node), "GREENBAR", threads);
      EXPECT_EQ(b.work.substr(b.work.size() - expected.size()), expected)
          << records << " records, threads " << threads.threads;
      EXPECT_EQ(b.work.size(), 7 * 4 + expected.size()) << records << " records";
    }
  }
}

// The workers a run starts go by the CPUs it may use and the rows its blocks
// yield: none on one CPU (the run's own thread does the work), never more
// than the CPUs but one, at most eight, and one for rows too few to share.
TEST(LongHistory, TheWorkersStartedGoByTheCpusAndTheRows) {
  const std::string every_record = HistoryOf(30000, [](int32_t) { return 0; });
  const std::string one_in_101 = HistoryOf(30000, [](int32_t i) { return i % 101; });
  const std::string one_in_20 = HistoryOf(30000, [](int32_t i) { return i % 20; });
  const struct {
    const char* name;
    const std::string& history;
    unsigned cpus;
    int32_t share_rows;
    unsigned started;
  } cases[] = {
      {"one CPU", every_record, 1, 1000, 0},
      {"two CPUs", every_record, 2, 1000, 1},
      {"four CPUs", every_record, 4, 1000, 3},
      {"fifteen CPUs", every_record, 15, 1000, 8},
      // Read apart, by the CPUs: as many readers, at most four.
      {"read apart on fifteen CPUs", one_in_101, 15, 1, 3},
      {"read apart on three CPUs", one_in_101, 3, 1, 2},
      {"read apart on two CPUs", one_in_101, 2, 1, 1},
      {"read apart on one CPU", one_in_101, 1, 1, 0},
      {"gathered rows too few for more than two", one_in_20, 15, 1, 2},
      {"as long as the least shared", every_record, 15, 30000, 8},
      {"a short history", every_record, 15, 30001, 0},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.cpus = c.cpus;
    host.AddFile("Quorvelt.Dat", c.history);
    DosFiles files(host);
    Result<DosHandle> history = files.DosOpen("Quorvelt.Dat", Access::Read, Sharing::Compatibility);
    ASSERT_TRUE(files.DosCreateEmpty("Quorvelt.Tmp").ok());
    Result<DosHandle> work = files.DosOpen("Quorvelt.Tmp", Access::Write, Sharing::DenyNone);
    ASSERT_TRUE(history.ok() && work.ok());
    const RowFormatter formatter(Settings("SINGLE"));
    HistoryRows rows(files, formatter, {c.share_rows, 2000, 0, 5});
    NoProgress progress;
    const HistoryRowsOutcome o = rows.Write(*history, 30000, *work, progress);
    EXPECT_TRUE(work->Close().ok() && o.written.ok()) << c.name;
    EXPECT_TRUE(o.any_record_read) << c.name;
    EXPECT_EQ(rows.StartedWorkers(), c.started) << c.name;
    EXPECT_EQ(host.cpu_lookups, c.share_rows <= 30000 ? 1 : 0) << c.name;
  }
}

// A read of a block that fails is made again a record at a time, so it
// costs no record that can still be read, whether the blocks are shared
// out or not; a history that cannot be read at all yields no row.
TEST(LongHistory, AFailedReadCostsOnlyTheRecordsItCannotReach) {
  const std::string history = HistoryOf(3000, [](int32_t i) { return i % 3; });
  const struct {
    const char* name;
    RowThreads threads;
    int first, count;  // the failing reads
    bool written;
  } cases[] = {
      {"one part, the newest block", {1, 500, 1}, 1, 1, true},
      {"one part, a block further down", {1, 500, 1}, 3, 1, true},
      {"shared, a block further down", {1, 500, 3, 2}, 2, 1, true},
      {"shared, the last block", {1, 500, 3, 2}, 3, 1, true},
      {"gathered, a block further down", {1, 500, 3, 2, 100, 0, 0}, 3, 1, true},
      {"read apart, a block further down", {1, 500, 3, 2, 100, 0, 1, 1}, 3, 1, true},
      {"read apart, two blocks further down", {1, 500, 2, 2, 100, 0, 1, 2}, 2, 2, true},
      {"read apart, every read", {1, 500, 3, 2, 100, 0, 1, 2}, 1, 0, false},
      {"every read", {1, 500, 3, 2}, 1, 0, false},
  };
  for (const char* style : {"SINGLE", "GREENBAR"}) {
    FakeHost whole_host;
    const Built whole = Build(whole_host, history, style, kOnePart);
    for (const auto& c : cases) {
      FakeHost host;
      host.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo, c.first, c.count);
      const Built failed = Build(host, history, style, c.threads);
      EXPECT_EQ(failed.outcome.written, c.written) << style << ", " << c.name;
      if (c.written) {
        EXPECT_TRUE(failed.work == whole.work) << style << ", " << c.name;
      } else {
        EXPECT_EQ(failed.work, "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n") << c.name;
      }
      EXPECT_EQ(failed.counted, whole.counted) << style << ", " << c.name;
    }
  }
}

// Which way the rows go shows in what reads that fail from the third on
// lose: after the newest block, the second read is of five blocks when the
// rows are dense and of one when they are gathered. Every record but those
// of the newest block makes a row; the newest holds the fewest rows that
// are dense, or one fewer.
TEST(LongHistory, TheNewestBlockDecidesWhetherTheRowsAreDense) {
  // Blocks of the file layer's size, read past its cache.
  const int32_t kBlock = RowThreads{}.block_records;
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
        c.dense_rows_per == 0 ? kBlock : (kBlock + c.dense_rows_per - 1) / c.dense_rows_per;
    const int32_t newest_rows = c.dense ? fewest : fewest - 1;
    const std::string history = HistoryOf(8 * kBlock, [&](int32_t i) {
      return i < 7 * kBlock || i - 7 * kBlock < newest_rows ? 0 : 2;
    });
    auto bytes = [&](bool failing) {
      FakeHost host;
      if (failing) host.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo, 3, 0);
      return Build(host, history, "SINGLE", {1, kBlock, 2, 5, 1 << 12, c.dense_rows_per})
          .work.size();
    };
    const size_t lost = static_cast<size_t>(c.dense ? 2 * kBlock : 6 * kBlock);
    EXPECT_EQ(bytes(false) - bytes(true), lost * formatter.RowBytes())
        << "a row per " << c.dense_rows_per << ", " << newest_rows << " newest rows";
  }
}

// The one-part case's rows where a board's nights grew shorter over the
// years (more nodes later, fewer rows a block): read from the newest back,
// blocks of few rows that reach no block boundary of the file come before
// blocks that are all rows, and all of them go into the one text in turn.
// Each way the very bytes of one block; what went past the text's end
// shows under the address sanitizer.
TEST(LongHistory, RowsFromSparseToDenseStayInTheOnePartText) {
  for (const char* style : {"SINGLE", "DOUBLE", "GREENBAR"}) {
    for (int32_t per : {2, 4, 8}) {
      for (int32_t sparse : {500, 1000, 2000, 4000}) {
        constexpr int32_t kDense = 10000;  // the oldest records, a row each
        const std::string history = HistoryOf(kDense + sparse * per, [per](int32_t i) {
          return i < kDense || (i - kDense) % per == per - 1 ? 0 : 1;
        });
        for (int32_t block : {333, 1000}) {
          FakeHost whole, blocks;
          const Built one = Build(whole, history, style, kOnePart);
          const Built each = Build(blocks, history, style, RowThreads{INT32_MAX, block, 1});
          EXPECT_TRUE(each.work == one.work && each.counted == one.counted)
              << style << ": a row in " << per << " for " << sparse << " nights, blocks of "
              << block;
        }
      }
    }
  }
}

// The last block of a long history: whole, one record short of whole, and
// record 1 alone, in blocks of one and more file blocks, each of them the very
// bytes and progress of one thread. A run that never reached its end would
// fill the fake disk, which ends the test program rather than hang it (or,
// writing nothing, meet the test's time limit).
TEST(LongHistory, TheLastBlockIsWrittenWhateverItHolds) {
  struct Case {
    int32_t records, block;
    unsigned threads;
    int32_t shared = 1;
    int32_t batch = RowThreads{}.batch_rows;
    int32_t dense = RowThreads{}.dense_rows_per;  // 0: the rows gathered into batches
    int32_t apart = 0;                            // 1: read apart
    int32_t chunk = 1;
    int32_t gap = 5;  // a record in so many makes no row; 0: every record makes one
  } cases[] = {
      {1, 64, 2},
      {64, 64, 2},
      {63, 64, 3},
      {65, 64, 2},
      {128, 64, 3},
      {127, 64, 8},
      {129, 64, 2},
      {129, 64, 8},
      {193, 64, 3},
      {191, 64, 2},
      {192, 64, 8},
      {1000, 333, 3},
      {999, 333, 2},
      {1001, 333, 8},
      {3 * 7 + 1, 7, 3},
      {129, 64, 2, 2},
      {129, 32, 3, 2},
      {640, 64, 2, 5},
      {641, 64, 2, 5},
      {1001, 33, 8, 3},
      {1001, 333, 1},
      {999, 64, 0, 5},
      // Gathered: batches of one row, ending inside a block, on a block's end.
      {129, 64, 2, 1, 1, 0},
      {129, 64, 3, 1, 103, 0},
      {129, 64, 2, 1, 104, 0},
      {1001, 333, 8, 1, 80, 0},
      {1000, 64, 3, 1, 4096, 0},
      // Read apart: chunks of one block and more, ending on the last block
      // and inside it, more readers than chunks; pieces handed over inside a
      // block where rows are many, so a block's rows go in two pieces.
      {1, 64, 2, 1, 1, 0, 1, 1},
      {129, 64, 2, 1, 1, 0, 1, 1},
      {129, 64, 3, 1, 1, 0, 1, 2},
      {193, 64, 2, 1, 1, 0, 1, 3},
      {1000, 333, 8, 1, 1, 0, 1, 1},
      {3 * 7 + 1, 7, 3, 1, 1, 0, 1, 2},
      {40000, 3000, 2, 1, 1, 0, 1, 1},
      {40000, 5000, 3, 1, 1, 0, 1, 2},
      {20000, 6000, 2, 1, 1, 0, 1, 2, 0},
  };
  for (const char* style : {"SINGLE", "GREENBAR"}) {
    auto build = [&](const std::string& history, const RowThreads& threads, size_t limit) {
      FakeHost host;
      host.size_limit = limit;
      const Built b = Build(host, history, style, threads);
      EXPECT_TRUE(b.outcome.written);
      return b.work + b.counted;
    };
    for (const Case& c : cases) {
      const std::string history =
          HistoryOf(c.records, [&c](int32_t i) { return c.gap > 0 && i % c.gap == c.gap - 1; });
      const std::string one = build(history, kOnePart, SIZE_MAX);
      const std::string many =
          build(history, {1, c.block, c.threads, c.shared, c.batch, c.dense, c.apart, c.chunk},
                4 * one.size());
      // Where they part, if they do: the strings themselves are too long to read.
      const auto parted = std::mismatch(many.begin(), many.end(), one.begin(), one.end());
      EXPECT_TRUE(many == one) << style << ": " << c.records << " records, blocks of " << c.block
                               << " times " << c.shared << ", " << c.threads << " threads, "
                               << (c.apart != 0 ? "apart in chunks of " : "chunks ") << c.chunk
                               << ": " << many.size() << " bytes, not " << one.size()
                               << ", from byte " << (parted.first - many.begin());
    }
  }
}

}  // namespace
}  // namespace quorvelt
