// Reading PCBoard's PCBSTATS.DAT, record by record (see stats_record.h).
#pragma once

#include <string>

#include "base/phase_result.h"
#include "base/progress.h"
#include "dates/calendar.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"
#include "stats/stats_record.h"

namespace quorvelt {

constexpr int32_t kMostStatsRecords = 65536;  // what a 16-bit node number tells apart

// What reading the statistics file ended with.
struct [[nodiscard]] StatsReading {
  PhaseResult result = PhaseResult::kContinue;
  // When the run ends here: the DOS error number, and whether the file had
  // opened (so a record failed to read).
  int16_t error = 0;
  bool opened = false;
};

// Fills `totals` with one entry per record in use, telling `progress` once
// the file is open and then of every record it reads. A file that cannot be
// opened or read ends the run.
StatsReading ReadPcbStats(DosFiles& files, RecordProgress& progress, const std::string& stats_file,
                          DayStamp report_stamp, CollectedTotals* totals);

}  // namespace quorvelt
