// The history file "Quorvelt.Dat": DayTotals records, no header, no
// trailer, only ever appended to. Each updating run appends one block, the
// collected entries from the last to the first, so the entry of
// PCBSTATS.DAT record 1 closes the block.
#pragma once

#include <string>

#include "base/result.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"
#include "stats/history_shape.h"

namespace quorvelt {

// Appends the day's block. A failure ends the run.
Status AppendHistory(DosFiles& files, const CollectedTotals& totals,
                     const std::string& history_file);

// Reads history record `record` (from 1); one that comes short is "Input past end".
// Inline: the bulletin calls it for every record of a short history.
inline Result<DayTotals> ReadHistoryRecord(DosFiles& files, const DosHandle& handle,
                                           int32_t record) {
  char bytes[DayTotals::kSize];
  if (Status read = files.DosGetRecord(handle, bytes, record, DayTotals::kSize); !read.ok()) {
    return read;
  }
  return DecodeDayTotals(bytes);
}

}  // namespace quorvelt
