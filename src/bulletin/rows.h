// The work file "Quorvelt.Tmp": the heading, then one row per history
// record that came from PCBSTATS.DAT record 1, newest record first, in the
// SINGLE, DOUBLE or GREENBAR style.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "bulletin/heading.h"
#include "bulletin/long_history.h"
#include "bulletin/number_mask.h"
#include "dates/calendar.h"
#include "dos/dos_files.h"
#include "settings/run_settings.h"
#include "stats/day_totals.h"

namespace quorvelt {

// A row's date: the record's DayStamp as "MM/DD/YY". FORMDATE with that
// mask on the stamp's MM-DD-YYYY text picks exactly these characters, and a
// date it refuses (29 February 1900, ten "%") shows the same way.
void RowDate(DayStamp day, char out[8]);

// Lays out one row (and in DOUBLE style its separator line) for a record;
// in GREENBAR style `odd` picks the colour of an odd-numbered record's row.
class RowFormatter {
 public:
  explicit RowFormatter(const RunSettings& settings);
  // Lays the row out in the RowBytes() bytes at `row`.
  void Format(const DayTotals& record, bool odd, char* row) const;
  // The bytes of a row.
  size_t RowBytes() const { return rows_[0].size(); }

 private:
  NumberMask mask_;
  CounterLayout counters_;  // the mask laid out ahead for the rows' counters
  // The row with blanks where the date and counters go, for an even and an
  // odd record (they differ only in GREENBAR's colour).
  std::string rows_[2];
  size_t date_at_ = 0;
  size_t counters_at_[4] = {};  // calls, messages, downloads, uploads
  std::string separator_;       // the whole DOUBLE separator line
};

struct [[nodiscard]] BulletinOutcome {
  // What `status` failed on: the work file's making or the history's
  // opening and size end the run; a failed write of the work file keeps
  // it from being published.
  enum class Failed : uint8_t { kNothing, kWorkFile, kHistory, kWrite };
  Status status;  // the first failure; success when there was none
  Failed failed = Failed::kNothing;
  bool written = false;  // a record was read and every write succeeded
  [[nodiscard]] bool ends_run() const {
    return failed == Failed::kWorkFile || failed == Failed::kHistory;
  }
};

// Builds the work file from the heading and the history, telling `progress`
// once the history is open and its size known, then of every record it
// reads (a block at a time on the long path). Failures to create or open a
// file, or to size the history, end the run.
BulletinOutcome WriteBulletin(DosFiles& files, RecordProgress& progress,
                              const HeadingLines& heading, const RunSettings& settings,
                              const RowThreads& threads = {});

}  // namespace quorvelt
