// A long history's rows: read in blocks, the rows found and formatted in
// slices shared out over worker threads, and written in order, so the work
// file and the progress told are those of the record-by-record path.
#pragma once

#include <cstdint>

#include "base/progress.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"

namespace quorvelt {

class RowFormatter;

// How a long history's rows are worked out, once the history holds
// `min_records` (a shorter one goes record by record): blocks of
// `block_records` records read at once (by default a block of the file
// layer, read straight into place), the records that make rows gathered in
// batches of at least `batch_rows` rows, each batch formatted in slices by
// `threads` threads (1: the record-by-record path whatever the length; 0:
// as many as RowWorkers gives for the batch's rows on the CPUs the run may
// use). Either way the bytes are the same.
struct RowThreads {
  int32_t min_records = 1 << 17;
  int32_t block_records =
      static_cast<int32_t>((DosFiles::kBlockSize + DayTotals::kSize - 1) / DayTotals::kSize);
  unsigned threads = 0;
  int32_t batch_rows = 1 << 12;
  // A history whose newest block holds a row per this many records or
  // fewer (0: none) is read in blocks of five `block_records`, and the
  // threads find its rows as well as format them.
  int32_t dense_rows_per = 16;
};

// The worker threads for a batch of `rows` rows, on `cpus` CPUs:
// one per so many rows, at most one fewer than the CPUs (the run's own
// thread reads and writes meanwhile) and at most eight; 0 when one CPU
// formats them itself.
unsigned RowWorkers(int32_t rows, unsigned cpus);

struct LongHistoryOutcome {
  bool any_record_read = false;
  // The first failed write of the rows; success when every one succeeded.
  Status written;
};

// Writes the rows of history records `count` down to 1 to `work`, telling
// `progress` of them a block at a time, as `threads` says.
LongHistoryOutcome WriteLongHistory(DosFiles& files, RecordProgress& progress,
                                    const RowFormatter& formatter, const RowThreads& threads,
                                    const DosHandle& history, int32_t count, const DosHandle& work);

}  // namespace quorvelt
