// Reading PCBoard's PCBSTATS.DAT: fixed 77-byte records, no header.
//   offset  0  54 bytes  text field; the record is in use when it holds "("
//   offset 54   6 bytes  (not read)
//   offset 60  int32 messages, 64 calls, 68 uploads, 72 downloads (little-endian)
//   offset 76   1 byte   (not read)
#pragma once

#include <string>

#include "base/phase_result.h"
#include "console/screen.h"
#include "dates/calendar.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"

namespace quorvelt {

constexpr int16_t kStatsRecordSize = 77;
constexpr int kStatsTextSize = 54;
constexpr int32_t kMostStatsRecords = 65536;  // what a 16-bit node number tells apart

// Fills `totals` with one entry per record in use, showing the reading label
// and a dot per two records on row 7. Ends the run when the file cannot be
// opened, after printing the error text at the cursor.
PhaseResult ReadPcbStats(DosFiles& files, Screen& screen, const std::string& stats_file,
                         DayStamp report_stamp, CollectedTotals* totals);

}  // namespace quorvelt
