#include "stats/history.h"

#include <cstdint>

#include "dos/error_table.h"

namespace quorvelt {

HistoryAppend AppendHistory(DosFiles& files, const CollectedTotals& totals,
                            const std::string& history_file) {
  auto fail = [](int16_t number) { return HistoryAppend{PhaseResult::kEndRun, number}; };
  // The block is written whole or a failure ends it: a sysop's Ctrl-C or a
  // shutdown waits until the file is closed.
  SignalsHeld held(files);
  int16_t handle;
  int32_t next;
  if (!files.DosExists(history_file)) {
    files.DosCreateEmpty(history_file);
    if (files.DosFailed()) return fail(files.DosErrorNumber());
    handle = files.DosOpen(history_file, Access::Write, Sharing::Compatibility);
    if (files.DosFailed()) return fail(files.DosErrorNumber());
    next = 1;
  } else {
    handle = files.DosOpen(history_file, Access::Write, Sharing::Compatibility);
    if (files.DosFailed()) return fail(files.DosErrorNumber());
    int32_t size = files.DosFileSize(handle);
    // An unknown size would put the block over the oldest days. The handle
    // is left for the file layer to close, so the run still finds the reason.
    if (size < 0) {
      return fail(files.DosFailed() ? files.DosErrorNumber() : CodeToNumber(kCodeDiskFull));
    }
    next = ShapeOf(size).NextRecord();
  }
  // Record offsets are 32-bit: a block that would reach past them is not begun.
  const int64_t end =
      (static_cast<int64_t>(next) - 1 + static_cast<int64_t>(totals.size())) * DayTotals::kSize;
  if (end > INT32_MAX) {
    files.DosClose(handle);
    return fail(CodeToNumber(kCodeDiskFull));
  }
  char record[DayTotals::kSize];
  for (auto entry = totals.rbegin(); entry != totals.rend(); ++entry) {
    EncodeDayTotals(*entry, record);
    files.DosPutRecord(handle, record, next, DayTotals::kSize);
    if (files.DosFailed()) return fail(files.DosErrorNumber());
    ++next;
  }
  // Records reach the disk when the file is closed; a failure there is a
  // failed write like any other and must not pass for a day kept.
  files.DosClose(handle);
  if (files.DosFailed()) return fail(files.DosErrorNumber());
  return {};
}

bool ReadHistoryRecord(DosFiles& files, int16_t handle, int32_t record, DayTotals* out) {
  char bytes[DayTotals::kSize];
  files.DosGetRecord(handle, bytes, record, DayTotals::kSize);
  if (files.DosFailed()) return false;
  *out = DecodeDayTotals(bytes);
  return true;
}

}  // namespace quorvelt
