#include "stats/pcbstats.h"

#include "console/failure_line.h"
#include "console/progress_dots.h"
#include "console/screen_colours.h"
#include "dos/error_table.h"

namespace quorvelt {

PhaseResult ReadPcbStats(DosFiles& files, Screen& screen, const std::string& stats_file,
                         DayStamp report_stamp, CollectedTotals* totals) {
  totals->clear();
  int16_t handle = files.DosOpen(stats_file, Access::Read, Sharing::Compatibility);
  if (files.DosFailed()) {
    screen.PrintLine(DosErrorText(files.DosErrorNumber()));
    return PhaseResult::kEndRun;
  }
  constexpr int kRow = 7;  // the row below the banner's rule and the blank row 6
  constexpr uint8_t kAttribute = screen_colour::kReading;
  screen.PlaceCursor(kRow, 1);
  screen.PrintAt("Reading PCBSTATS.DAT ", kAttribute);
  // A dot per two records from column 23 to 77, then again from 22 over the
  // earlier ones, so row 7 never grows past column 77.
  ProgressDots dots({kRow, 22, 2, 78, 22, kRow, kAttribute});
  char record[kStatsRecordSize] = {};
  auto fail = [&]() {
    PrintFailureLine(screen, "", DosErrorText(files.DosErrorNumber()));
    files.DosClose(handle);
    return PhaseResult::kEndRun;
  };
  // A node number is 16 bits: later records could not be told from the
  // first ones, and an endless device ends here too.
  for (int32_t number = 1; number <= kMostStatsRecords; ++number) {
    if (files.DosAtEnd(handle)) {
      // A read error is not the end: last night's figures would be missing.
      if (files.DosFailed()) return fail();
      break;
    }
    dots.Count(screen);
    files.DosGetRecord(handle, record, number, kStatsRecordSize);
    // A short last piece is no record: its tail would be the previous record's bytes.
    if (files.DosErrorNumber() == CodeToNumber(kCodeInputPastEnd)) continue;
    if (files.DosFailed()) return fail();
    if (!StatsRecordInUse(record)) continue;
    const StatsCounters counters = DecodeStatsCounters(record);
    totals->push_back({static_cast<int16_t>(number - 1), report_stamp, counters.messages,
                       counters.calls, counters.uploads, counters.downloads});
  }
  files.DosClose(handle);
  return PhaseResult::kContinue;
}

}  // namespace quorvelt
