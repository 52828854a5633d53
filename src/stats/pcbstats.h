// Reading PCBoard's PCBSTATS.DAT, record by record (see stats_record.h).
#pragma once

#include <string>

#include "base/phase_result.h"
#include "console/screen.h"
#include "dates/calendar.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"
#include "stats/stats_record.h"

namespace quorvelt {

constexpr int32_t kMostStatsRecords = 65536;  // what a 16-bit node number tells apart

// Fills `totals` with one entry per record in use, showing the reading label
// and a dot per two records on row 7. Ends the run when the file cannot be
// opened, after printing the error text at the cursor.
PhaseResult ReadPcbStats(DosFiles& files, Screen& screen, const std::string& stats_file,
                         DayStamp report_stamp, CollectedTotals* totals);

}  // namespace quorvelt
