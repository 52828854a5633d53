#include "bulletin/long_history.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/task_pool.h"
#include "bulletin/rows.h"

namespace quorvelt {

namespace {

// Fewer rows than this are formatted in less time than another thread takes
// to wake, so they are left to the threads already at work.
constexpr int32_t kRowsPerWorker = 1024;
constexpr unsigned kMostWorkers = 8;
constexpr unsigned kSlicesPerWorker = 4;
// A row-dense history's blocks, in file blocks: enough rows a block for
// every worker.
constexpr int32_t kDenseBlocks = 5;

}  // namespace

unsigned RowWorkers(int32_t rows, unsigned cpus) {
  if (cpus <= 1) return 0;
  // In 64 bits: rounding up the most rows a block can hold would overflow.
  const int64_t per = kRowsPerWorker;
  const auto wanted = static_cast<unsigned>((std::max<int64_t>(rows, 1) + per - 1) / per);
  return std::clamp(wanted, 1u, std::min(cpus - 1, kMostWorkers));
}

namespace {

// Shares the slices of one job out among workers that take them in turn,
// this thread taking the ones no worker has begun once it is done with its
// own work; with no worker, the one slice is done here at once. Both long
// histories' objects use it.
class SharedSlices {
 public:
  explicit SharedSlices(std::function<void(unsigned)> slice) : slice_(std::move(slice)) {}

  // The slices of a job on `workers` workers: a few a worker, so that a
  // worker the machine is slow to run leaves its share to the others and
  // to this thread.
  static unsigned Parts(unsigned workers) { return workers == 0 ? 1 : workers * kSlicesPerWorker; }

  // Starts a job of Parts(workers) slices on `workers` workers.
  void Start(unsigned workers) {
    parts_ = Parts(workers);
    if (workers == 0) {
      slice_(0);
      return;
    }
    if (!pool_) pool_.emplace();
    next_.store(0, std::memory_order_relaxed);
    busy_ = true;
    pool_->Start(take_, workers);
  }

  // Rather than wait for the workers, this thread does what they have not
  // begun; returns once the job is done.
  void Finish() {
    if (!busy_) return;
    Take();
    pool_->Wait();
    busy_ = false;
  }

 private:
  void Take() {
    for (unsigned p; (p = next_.fetch_add(1, std::memory_order_relaxed)) < parts_;) slice_(p);
  }

  const std::function<void(unsigned)> slice_;
  unsigned parts_ = 1;
  bool busy_ = false;
  std::optional<TaskPool> pool_;   // started when a job first needs a worker
  std::atomic<unsigned> next_{0};  // the next slice of the job
  const std::function<void(unsigned)> take_ = [this](unsigned) { Take(); };
};

// A long history's rows. This thread reads the history a block at a time,
// tells the progress of the block and gathers the records that make rows into a
// batch; a full batch is formatted in slices by as many workers as its rows
// call for (or by this thread, with one CPU) while this thread writes the
// batch before and reads on. Every row has the same length, so each slice
// is formatted straight into its place in the batch's text, which goes out
// in one write. Every file operation and every progress call stays on this
// thread, so the bytes and the progress are those of the record-by-record path.
class LongHistoryRows {
 public:
  LongHistoryRows(DosFiles& files, const RowFormatter& formatter, const RowThreads& threads,
                  unsigned cpus)
      : files_(files),
        formatter_(formatter),
        threads_(threads),
        cpus_(cpus),
        block_(std::max<int32_t>(threads.block_records, 1)),
        batch_rows_(std::max<int32_t>(threads.batch_rows, 1)),
        row_bytes_(formatter.RowBytes()) {
    raw_.resize(static_cast<size_t>(block_) * DayTotals::kSize);
    for (Batch& b : batches_) b.rows.reserve(static_cast<size_t>(batch_rows_));
  }

  // Writes the rows of records `count` down to 1 to `work`; returns whether
  // any record came whole.
  bool Write(const DosHandle& history, int32_t count, const DosHandle& work,
             RecordProgress& progress) {
    work_ = &work;
    bool any_record_read = false;
    for (int32_t high = count; high >= 1;) {
      const int32_t low = std::max<int32_t>(1, high - block_ + 1);
      // A block that fails to read yields no row, as a record that reads short.
      const int32_t whole =
          files_.DosGetRecords(history, raw_.data(), low, high - low + 1, DayTotals::kSize)
              .value_or(0);
      progress.Count(high - low + 1);
      if (whole > 0) any_record_read = true;
      // A record that did not come whole yields no row; one that did makes
      // a row when it came from PCBSTATS.DAT record 1.
      std::vector<Row>& rows = batches_[filling_].rows;
      for (int32_t n = low + whole - 1; n >= low; --n) {
        const char* bytes = raw_.data() + static_cast<size_t>(n - low) * DayTotals::kSize;
        if (GetLe16(bytes) == 0) rows.push_back({DecodeDayTotals(bytes), n});
      }
      if (static_cast<int32_t>(rows.size()) >= batch_rows_) Hand();
      high = low - 1;
    }
    if (!batches_[filling_].rows.empty()) Hand();
    if (pending_ >= 0) {
      slices_.Finish();
      WriteText(batches_[pending_]);
    }
    return any_record_read;
  }

  // The first failed write of the rows; success when every one succeeded.
  Status written() const { return written_; }

 private:
  struct Row {
    DayTotals record;
    int32_t number;
  };
  struct Batch {
    std::vector<Row> rows;
    unsigned parts = 1;
    std::unique_ptr<char[]> text;  // room for `room` rows
    size_t room = 0;
  };

  // The filled batch goes to the workers once they are done with the one
  // before, which is then written while they work.
  void Hand() {
    slices_.Finish();
    Batch& b = batches_[filling_];
    const int32_t rows = static_cast<int32_t>(b.rows.size());
    const unsigned workers = threads_.threads != 0 ? threads_.threads : RowWorkers(rows, cpus_);
    if (b.room < b.rows.size()) {
      // Made here, so no worker allocates.
      b.room = b.rows.size();
      b.text = std::make_unique<char[]>(b.room * row_bytes_);
    }
    formatting_ = filling_;
    b.parts = SharedSlices::Parts(workers);
    slices_.Start(workers);
    if (pending_ >= 0) WriteText(batches_[pending_]);
    pending_ = filling_;
    filling_ = 1 - filling_;
    batches_[filling_].rows.clear();
  }

  void FormatSlice(unsigned p) {
    const Batch& b = batches_[formatting_];
    const size_t rows = b.rows.size();
    const size_t per = (rows + b.parts - 1) / b.parts;
    const size_t first = std::min(rows, per * p), last = std::min(rows, first + per);
    // The formatter is only read, so every thread shares it.
    for (size_t i = first; i < last; ++i) {
      formatter_.Format(b.rows[i].record, b.rows[i].number, b.text.get() + i * row_bytes_);
    }
  }

  void WriteText(const Batch& b) {
    if (b.rows.empty()) return;
    written_ = written_.Then(
        files_.DosWriteText(*work_, std::string_view(b.text.get(), b.rows.size() * row_bytes_)));
  }

  DosFiles& files_;
  const RowFormatter& formatter_;
  const RowThreads threads_;
  const unsigned cpus_;
  const int32_t block_, batch_rows_;
  const size_t row_bytes_;
  std::vector<char> raw_;
  Batch batches_[2];
  int filling_ = 0;     // the batch the records go into
  int formatting_ = 0;  // the batch the workers format
  int pending_ = -1;    // the batch formatted (or being formatted) and not yet written
  const DosHandle* work_ = nullptr;
  Status written_;
  SharedSlices slices_{[this](unsigned p) { FormatSlice(p); }};
};

// A row-dense history's rows: there, finding the rows is work enough to
// share out too. This thread reads blocks of kDenseBlocks file blocks and
// tells their progress; the workers (as many as the rows of the block
// before call for) take a block's slices in turn, find the records of their
// slice that make rows and format them, while this thread writes the block
// before and reads the block after, then takes the slices no worker has
// begun. The slices are written in order.
class DenseHistoryRows {
 public:
  DenseHistoryRows(DosFiles& files, const RowFormatter& formatter, const RowThreads& threads,
                   unsigned cpus)
      : files_(files),
        formatter_(formatter),
        threads_(threads),
        cpus_(cpus),
        block_(std::max<int32_t>(threads.block_records, 1) * kDenseBlocks) {
    for (Block& b : blocks_) b.raw.resize(static_cast<size_t>(block_) * DayTotals::kSize);
  }

  bool Write(const DosHandle& history, int32_t count, const DosHandle& work,
             RecordProgress& progress, int32_t first_rows) {
    work_ = &work;
    history_ = &history;
    int which = 0;  // the block being formatted
    Read(blocks_[which], count, progress);
    unsigned workers = WorkersFor(first_rows);
    for (;;) {
      Block& current = blocks_[which];
      Block& other = blocks_[1 - which];
      current.parts = SharedSlices::Parts(workers);
      if (current.slices.size() < current.parts) current.slices.resize(current.parts);
      formatting_ = which;
      slices_.Start(workers);
      WriteText(other);
      const int32_t next = current.low - 1;
      if (next >= 1) Read(other, next, progress);
      slices_.Finish();
      if (next < 1) {
        WriteText(current);
        break;
      }
      int32_t rows = 0;
      for (unsigned p = 0; p < current.parts; ++p) rows += current.slices[p].rows;
      workers = WorkersFor(rows);
      which = 1 - which;
    }
    return any_record_read_;
  }

  Status written() const { return written_; }

 private:
  struct Slice {
    std::string text;
    int32_t rows = 0;
  };
  struct Block {
    std::vector<char> raw;
    int32_t low = 0, high = 0, whole = 0;
    unsigned parts = 0;  // nothing to write before the first block
    std::vector<Slice> slices;
  };

  unsigned WorkersFor(int32_t rows) const {
    return threads_.threads != 0 ? threads_.threads : RowWorkers(rows, cpus_);
  }

  void Read(Block& b, int32_t high, RecordProgress& progress) {
    b.high = high;
    b.low = std::max<int32_t>(1, high - block_ + 1);
    b.whole =
        files_.DosGetRecords(*history_, b.raw.data(), b.low, b.high - b.low + 1, DayTotals::kSize)
            .value_or(0);
    progress.Count(b.high - b.low + 1);
    if (b.whole > 0) any_record_read_ = true;
  }

  // A record that did not come whole yields no row; one that did makes a
  // row when it came from PCBSTATS.DAT record 1.
  void FormatSlice(unsigned p) {
    Block& b = blocks_[formatting_];
    Slice& slice = b.slices[p];
    slice.text.clear();
    slice.rows = 0;
    const int32_t span = b.high - b.low + 1;
    const int32_t parts = static_cast<int32_t>(b.parts);
    const int32_t per = (span + parts - 1) / parts;
    const int32_t top = b.high - static_cast<int32_t>(p) * per;
    const int32_t bottom = std::max(b.low, top - per + 1);
    for (int32_t n = top; n >= bottom; --n) {
      if (n - b.low >= b.whole) continue;
      const char* bytes = b.raw.data() + static_cast<size_t>(n - b.low) * DayTotals::kSize;
      if (GetLe16(bytes) != 0) continue;
      formatter_.Append(DecodeDayTotals(bytes), n, slice.text);
      ++slice.rows;
    }
  }

  void WriteText(Block& b) {
    for (unsigned p = 0; p < b.parts; ++p) {
      const std::string& text = b.slices[p].text;
      if (text.empty()) continue;
      written_ = written_.Then(files_.DosWriteText(*work_, text));
    }
  }

  DosFiles& files_;
  const RowFormatter& formatter_;  // only read, so every thread shares it
  const RowThreads threads_;
  const unsigned cpus_;
  const int32_t block_;
  Block blocks_[2];
  int formatting_ = 0;
  const DosHandle* work_ = nullptr;
  const DosHandle* history_ = nullptr;
  Status written_;
  bool any_record_read_ = false;
  SharedSlices slices_{[this](unsigned p) { FormatSlice(p); }};
};

}  // namespace

LongHistoryOutcome WriteLongHistory(DosFiles& files, RecordProgress& progress,
                                    const RowFormatter& formatter, const RowThreads& threads,
                                    const DosHandle& history, int32_t count,
                                    const DosHandle& work) {
  LongHistoryOutcome outcome;
  const unsigned cpus = threads.threads != 0 ? 0 : files.UsableCpus();
  // The newest records tell how dense the rows are: where they are dense,
  // finding them is shared out too.
  const int32_t probe = std::min<int32_t>(count, std::max<int32_t>(threads.block_records, 1));
  std::vector<char> newest(static_cast<size_t>(probe) * DayTotals::kSize);
  const int32_t whole =
      files.DosGetRecords(history, newest.data(), count - probe + 1, probe, DayTotals::kSize)
          .value_or(0);
  int32_t probe_rows = 0;
  for (int32_t i = 0; i < whole; ++i) {
    probe_rows += GetLe16(newest.data() + static_cast<size_t>(i) * DayTotals::kSize) == 0;
  }
  newest = {};
  if (threads.dense_rows_per > 0 &&
      int64_t{probe_rows} * threads.dense_rows_per >= int64_t{probe}) {
    DenseHistoryRows rows(files, formatter, threads, cpus);
    outcome.any_record_read = rows.Write(
        history, count, work, progress,
        static_cast<int32_t>(std::min<int64_t>(int64_t{probe_rows} * kDenseBlocks, INT32_MAX)));
    outcome.written = rows.written();
  } else {
    LongHistoryRows rows(files, formatter, threads, cpus);
    outcome.any_record_read = rows.Write(history, count, work, progress);
    outcome.written = rows.written();
  }
  return outcome;
}

}  // namespace quorvelt
