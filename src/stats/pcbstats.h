// Reading PCBoard's PCBSTATS.DAT, record by record (see stats_record.h).
#pragma once

#include <string>

#include "base/progress.h"
#include "base/result.h"
#include "dates/calendar.h"
#include "dos/dos_files.h"
#include "stats/day_totals.h"
#include "stats/stats_record.h"

namespace quorvelt {

constexpr int32_t kMostStatsRecords = 65536;  // what a 16-bit node number tells apart

// What reading the statistics file ended with: a failure ends the run,
// and `opened` tells a record that failed to read from a file that failed
// to open.
struct [[nodiscard]] StatsReading {
  Status status;
  bool opened = false;
};

// Fills `totals` with one entry per record in use, telling `progress` once
// the file is open and then of every record it reads. A file that cannot be
// opened or read ends the run.
StatsReading ReadPcbStats(DosFiles& files, RecordProgress& progress, const std::string& stats_file,
                          DayStamp report_stamp, CollectedTotals* totals);

}  // namespace quorvelt
