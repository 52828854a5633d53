#include "stats/pcbstats.h"

#include "dos/error_table.h"

namespace quorvelt {

StatsReading ReadPcbStats(DosFiles& files, RecordProgress& progress, const std::string& stats_file,
                          DayStamp report_stamp, CollectedTotals* totals) {
  totals->clear();
  int16_t handle = files.DosOpen(stats_file, Access::Read, Sharing::Compatibility);
  if (files.DosFailed()) return {PhaseResult::kEndRun, files.DosErrorNumber(), false};
  progress.Begin();
  char record[kStatsRecordSize] = {};
  auto fail = [&]() {
    const StatsReading failed{PhaseResult::kEndRun, files.DosErrorNumber(), true};
    files.DosClose(handle);
    return failed;
  };
  // A node number is 16 bits: later records could not be told from the
  // first ones, and an endless device ends here too.
  for (int32_t number = 1; number <= kMostStatsRecords; ++number) {
    if (files.DosAtEnd(handle)) {
      // A read error is not the end: last night's figures would be missing.
      if (files.DosFailed()) return fail();
      break;
    }
    progress.Count(1);
    files.DosGetRecord(handle, record, number, kStatsRecordSize);
    // A short last piece is no record: its tail would be the previous record's bytes.
    if (files.DosErrorNumber() == CodeToNumber(kCodeInputPastEnd)) continue;
    if (files.DosFailed()) return fail();
    if (!StatsRecordInUse(record)) continue;
    totals->push_back({.sourceIndex = static_cast<int16_t>(number - 1),
                       .day = report_stamp,
                       .counts = DecodeStatsCounters(record)});
  }
  files.DosClose(handle);
  return {};
}

}  // namespace quorvelt
