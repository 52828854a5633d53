#include "stats/history.h"

#include <cmath>

#include "support/error_table.h"

namespace quorvelt {

namespace {

void PrintFailure(DosFiles& files, Screen& screen) {
  screen.PrintText("Error: ");
  screen.PrintLine(DosErrorText(files.DosErrorNumber()));
}

}  // namespace

int32_t RecordsInSize(int32_t size_in_bytes, int32_t record_size) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(size_in_bytes) / record_size));
}

PhaseResult AppendHistory(DosFiles& files, Screen& screen, const CollectedTotals& totals,
                          const std::string& update_history, const std::string& history_file) {
  if (update_history == "NO") return PhaseResult::kContinue;
  int16_t handle;
  int32_t next;
  if (!files.DosExists(history_file)) {
    files.DosCreateEmpty(history_file);
    if (files.DosFailed()) {
      PrintFailure(files, screen);
      return PhaseResult::kEndRun;
    }
    handle = files.DosOpen(history_file, Access::Write, Sharing::Compatibility);
    if (files.DosFailed()) {
      PrintFailure(files, screen);
      return PhaseResult::kEndRun;
    }
    next = 1;
  } else {
    handle = files.DosOpen(history_file, Access::Write, Sharing::Compatibility);
    if (files.DosFailed()) {
      PrintFailure(files, screen);
      return PhaseResult::kEndRun;
    }
    int32_t size = files.DosFileSize(handle);
    next = static_cast<int32_t>(std::nearbyint(static_cast<double>(size) / 20.0 + 1.0));
  }
  char record[DayTotals::kSize];
  for (auto entry = totals.rbegin(); entry != totals.rend(); ++entry) {
    EncodeDayTotals(*entry, record);
    files.DosPutRecord(handle, record, next, DayTotals::kSize);
    if (files.DosFailed()) {
      PrintFailure(files, screen);
      return PhaseResult::kEndRun;
    }
    ++next;
  }
  // Records reach the disk when the file is closed; a failure there is a
  // failed write like any other and must not pass for a day kept.
  files.DosClose(handle);
  if (files.DosFailed()) {
    PrintFailure(files, screen);
    return PhaseResult::kEndRun;
  }
  return PhaseResult::kContinue;
}

bool ReadHistoryRecord(DosFiles& files, int16_t handle, int32_t record, DayTotals* out) {
  char bytes[DayTotals::kSize];
  files.DosGetRecord(handle, bytes, record, DayTotals::kSize);
  if (files.DosFailed()) return false;
  *out = DecodeDayTotals(bytes);
  return true;
}

}  // namespace quorvelt
