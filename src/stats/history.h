// The history file "Quorvelt.Dat": DayTotals records, no header, no
// trailer, only ever appended to. Each updating run appends one block, the
// collected entries from the last to the first, so the entry of
// PCBSTATS.DAT record 1 closes the block.
#pragma once

#include <string>

#include "base/phase_result.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"
#include "stats/history_shape.h"

namespace quorvelt {

// What appending the day's block ended with.
struct [[nodiscard]] HistoryAppend {
  PhaseResult result = PhaseResult::kContinue;
  int16_t error = 0;  // when the run ends here: the DOS error number
};

// Appends the day's block. A failure ends the run.
HistoryAppend AppendHistory(DosFiles& files, const CollectedTotals& totals,
                            const std::string& history_file);

// Reads history record `record` (from 1); false when it is short or the read failed.
bool ReadHistoryRecord(DosFiles& files, int16_t handle, int32_t record, DayTotals* out);

}  // namespace quorvelt
