// The work file "Quorvelt.Tmp": the heading, then one row per history
// record that came from PCBSTATS.DAT record 1, newest record first, in the
// SINGLE, DOUBLE or GREENBAR style.
#pragma once

#include <cstdint>
#include <string>

#include "base/phase_result.h"
#include "bulletin/heading.h"
#include "bulletin/number_mask.h"
#include "console/screen.h"
#include "dates/calendar.h"
#include "dos/dos_files.h"
#include "settings/run_settings.h"
#include "stats/day_totals.h"

namespace quorvelt {

enum class BulletinStyle { kSingle, kDouble, kGreenbar };

BulletinStyle StyleOf(const std::string& bulletin_type);

// A row's date: the record's DayStamp as "MM/DD/YY". FORMDATE with that
// mask on the stamp's MM-DD-YYYY text picks exactly these characters, and a
// date it refuses (29 February 1900, ten "%") shows the same way.
void RowDate(DayStamp day, char out[8]);

// Lays out one row (and in DOUBLE style its separator line) for a record
// with the given history record number, appending to `out` without
// allocating once `out` has room.
class RowFormatter {
 public:
  explicit RowFormatter(const RunSettings& settings);
  void Append(const DayTotals& record, int32_t record_number, std::string& out) const;
  // Lays the row out in the RowBytes() bytes at `row`.
  void Format(const DayTotals& record, int32_t record_number, char* row) const;
  // The bytes each Append adds.
  size_t RowBytes() const { return row_.size(); }

 private:
  BulletinStyle style_;
  NumberMask mask_;
  std::string row_;  // the row with blanks where the date and counters go
  size_t date_at_ = 0;
  size_t counters_at_[4] = {};  // calls, messages, downloads, uploads
  std::string separator_;       // the whole DOUBLE separator line
};

struct [[nodiscard]] BulletinOutcome {
  PhaseResult result = PhaseResult::kContinue;
  bool written = false;
  // The error of a failed write of the work file, which keeps it from
  // being published; 0 when every write succeeded.
  int16_t write_error = 0;
  int16_t console_row = 8;
  // When the phase ends the run: the DOS error number it told, and whether
  // the history (not the work file) failed.
  int16_t told = 0;
  bool history_failed = false;
};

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

// Builds the work file from the heading and the history. Failures to create
// or open a file print their message and end the run.
BulletinOutcome WriteBulletin(DosFiles& files, Screen& screen, const HeadingLines& heading,
                              const RunSettings& settings, const RowThreads& threads = {});

}  // namespace quorvelt
