// The history file "Quorvelt.Dat": DayTotals records, no header, no
// trailer, only ever appended to. Each updating run appends one block, the
// collected entries from the last to the first, so the entry of
// PCBSTATS.DAT record 1 closes the block.
#pragma once

#include <string>

#include "base/phase_result.h"
#include "console/screen.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"
#include "stats/history_shape.h"

namespace quorvelt {

// Appends the day's block. Failures
// print "Error: " and the message at the cursor and end the run; `told`,
// when given, gets the DOS error number of that message.
PhaseResult AppendHistory(DosFiles& files, Screen& screen, const CollectedTotals& totals,
                          const std::string& history_file, int16_t* told = nullptr);

// Reads history record `record` (from 1); false when it is short or the read failed.
bool ReadHistoryRecord(DosFiles& files, int16_t handle, int32_t record, DayTotals* out);

}  // namespace quorvelt
