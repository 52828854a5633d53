// The history's rows, newest record first: read in blocks, the records that
// make rows found and formatted in slices that worker threads share out when
// the rows are many enough and the run may use more than one CPU (or, where
// rows are sparse, in chunks each worker reads itself), and written in
// order, so the work file and the progress told are the same whatever the
// CPUs. Too few rows, or one CPU, is the one-part case: this thread reads,
// finds, formats and writes each block itself, with no pool.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/progress.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"

namespace quorvelt {

class RowFormatter;
class SharedSlices;

// How the rows are shared out. The newest block (`block_records` records,
// by default a block of the file layer, read straight into place) is always
// this thread's; the rest is shared out only when the rows it foretells for
// the whole history reach `share_rows`, and then only on more than one CPU
// (asked for then, and only then). A history whose newest block holds a row
// per `dense_rows_per` records or fewer (0: none) goes in blocks of
// `shared_blocks` blocks, whose slices the workers take in turn and in which
// they find the rows as well as format them; any other is read by this
// thread, which gathers the records that make rows into batches of at least
// `batch_rows` rows for the workers to format. `threads` 1 keeps every
// history on this thread, N > 1 gives every job N workers, 0 sizes each
// job's workers by its rows (RowWorkers). A history whose newest block holds
// a row per `apart_rows_per` records or fewer rows (0: none is) is read
// apart instead: chunks of `chunk_blocks` blocks go to the readers in turn,
// this thread and its workers, each reading, finding and formatting its own
// while this thread writes their rows in order; `threads` N > 1 makes N
// readers, 0 as many as the CPUs, at most four. The bytes are the same every
// way.
struct RowThreads {
  int32_t share_rows = 1 << 15;
  int32_t block_records =
      static_cast<int32_t>((DosFiles::kBlockSize + DayTotals::kSize - 1) / DayTotals::kSize);
  unsigned threads = 0;
  int32_t shared_blocks = 5;
  int32_t batch_rows = 1 << 12;
  int32_t dense_rows_per = 16;
  int32_t apart_rows_per = 32;
  int32_t chunk_blocks = 8;
};

// The worker threads for a block that yielded `rows` rows, on `cpus` CPUs:
// one per so many rows, at most one fewer than the CPUs (the run's own
// thread reads and writes meanwhile) and at most eight; 0 when one CPU
// formats them itself.
unsigned RowWorkers(int32_t rows, unsigned cpus);

struct [[nodiscard]] HistoryRowsOutcome {
  bool any_record_read = false;
  // The first failed write of the rows; success when every one succeeded.
  Status written;
};

// Writes the rows of history records `count` down to 1 to the work file,
// telling `progress` of them a block at a time. Owns the pool (started when
// a job first needs a worker), the blocks and batches and their rows' text,
// and the GREENBAR parity (a row's colour goes by its record's number).
// Every file operation but the history's reads apart, and every progress
// call, stays on the calling thread.
class HistoryRows {
 public:
  HistoryRows(DosFiles& files, const RowFormatter& formatter, const RowThreads& threads = {});
  ~HistoryRows();
  HistoryRows(const HistoryRows&) = delete;
  HistoryRows& operator=(const HistoryRows&) = delete;

  // `lead` (the heading) is written first: where the rows are written on
  // this thread, in the same writes as the first rows.
  HistoryRowsOutcome Write(const DosHandle& history, int32_t count, const DosHandle& work,
                           RecordProgress& progress, std::string_view lead = {});

  // The worker threads the pool has started so far.
  unsigned StartedWorkers() const;

 private:
  // A block of records read at once, and the rows of its slices, each slice's
  // at its own place in one text.
  struct Block {
    std::unique_ptr<char[]> raw;  // left unset: the reads fill it
    size_t raw_bytes = 0;
    int32_t low = 0, high = 0;
    unsigned parts = 0;            // nothing to write before the first block
    int32_t per = 0;               // the records of each slice but the last
    std::unique_ptr<char[]> text;  // room for a row per record
    size_t room = 0;               // records the text has room for
    std::vector<size_t> used;      // the bytes each slice's rows take
  };
  // A record that makes a row, gathered for the workers to format.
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

  struct ReadApart;

  void Read(Block& b, int32_t high, RecordProgress& progress);
  void Fetch(Block& b, int32_t high, bool apart, bool* any_read) const;
  template <typename Found>
  void FindRows(const Block& b, int32_t top, int32_t bottom, Found found) const;
  char* FormatRow(const DayTotals& record, int32_t number, char* at) const;
  void Prepare(Block& b, unsigned workers, size_t rows = 0);
  void RunSlice(unsigned p);
  void FormatSlice(unsigned p);
  void WriteText(const Block& b);
  void WriteText(const Batch& b);
  size_t RowsOf(const Block& b) const;
  unsigned WorkersFor(int32_t rows) const;
  void ShareBlocks(int32_t high, int32_t rows, RecordProgress& progress);
  void WriteLead(std::string_view lead);
  void WriteAlone(int32_t high, RecordProgress& progress, std::string_view lead);
  void GatherRows(int32_t high, RecordProgress& progress);
  void HandBatch();
  void ReadRowsApart(int32_t high, RecordProgress& progress);
  void ReadChunks(unsigned reader, RecordProgress* progress);
  void WriteApart(std::unique_lock<std::mutex>& hold, RecordProgress& progress);

  DosFiles& files_;
  const RowFormatter& formatter_;  // only read, so every thread shares it
  const RowThreads threads_;
  const size_t row_bytes_;
  int32_t block_ = 1;
  unsigned cpus_ = 0;
  bool shared_ = false;  // the rows go to workers where the CPUs allow
  bool dense_ = false;   // a row per `dense_rows_per` records or fewer
  bool apart_ = false;   // the workers read chunks of their own
  Block blocks_[2];
  int formatting_ = 0;       // the block whose slices are being formatted
  bool batches_on_ = false;  // the workers format batches, not blocks
  Batch batches_[2];
  int filling_ = 0;   // the batch the rows go into
  int pending_ = -1;  // the batch formatted (or being formatted) and not yet written
  const DosHandle* history_ = nullptr;
  const DosHandle* work_ = nullptr;
  HistoryRowsOutcome outcome_;
  std::unique_ptr<SharedSlices> slices_;
  std::unique_ptr<ReadApart> readers_;  // made when a history is first read apart
};

}  // namespace quorvelt
