#include "stats/pcbstats.h"

#include "dos/error_table.h"

namespace quorvelt {

StatsReading ReadPcbStats(DosFiles& files, RecordProgress& progress, const std::string& stats_file,
                          DayStamp report_stamp, CollectedTotals* totals) {
  totals->clear();
  Result<DosHandle> opened = files.DosOpen(stats_file, Access::Read, Sharing::Compatibility);
  if (!opened.ok()) return {opened.status(), false};
  const DosHandle& handle = *opened;
  progress.Begin();
  char record[kStatsRecordSize] = {};
  auto fail = [](Status failure) { return StatsReading{failure, true}; };
  // A node number is 16 bits: later records could not be told from the
  // first ones, and an endless device ends here too.
  for (int32_t number = 1; number <= kMostStatsRecords; ++number) {
    // A read error is not the end: last night's figures would be missing.
    const Result<bool> at_end = files.DosAtEnd(handle);
    if (!at_end.ok()) return fail(at_end.status());
    if (*at_end) break;
    progress.Count(1);
    const Status read = files.DosGetRecord(handle, record, number, kStatsRecordSize);
    // A short last piece is no record: its tail would be the previous record's bytes.
    if (read.number() == CodeToNumber(kCodeInputPastEnd)) continue;
    if (!read.ok()) return fail(read);
    if (!StatsRecordInUse(record)) continue;
    totals->push_back({.sourceIndex = static_cast<int16_t>(number - 1),
                       .day = report_stamp,
                       .counts = DecodeStatsCounters(record)});
  }
  // Only read from: its close loses nothing.
  return {};
}

}  // namespace quorvelt
