#include "stats/history.h"

#include <cstdint>

#include "dos/error_table.h"

namespace quorvelt {

Status AppendHistory(DosFiles& files, const CollectedTotals& totals,
                     const std::string& history_file) {
  // The block is written whole or a failure ends it: a sysop's Ctrl-C or a
  // shutdown waits until the file is closed.
  SignalsHeld held(files);
  Result<DosHandle> opened;
  int32_t next;
  // A name the host cannot look up is made afresh, and its create says why.
  if (!files.DosExists(history_file).value_or(false)) {
    if (Status created = files.DosCreateEmpty(history_file); !created.ok()) return created;
    opened = files.DosOpen(history_file, Access::Write, Sharing::Compatibility);
    if (!opened.ok()) return opened.status();
    next = 1;
  } else {
    opened = files.DosOpen(history_file, Access::Write, Sharing::Compatibility);
    if (!opened.ok()) return opened.status();
    // An unknown size would put the block over the oldest days.
    const Result<int64_t> size = files.DosFileSize(*opened);
    if (!size.ok()) return size.status();
    if (*size > INT32_MAX) return DosFiles::CodeFailure(kCodeDiskFull);
    next = ShapeOf(*size).NextRecord();
  }
  DosHandle& handle = *opened;
  // Record offsets are 32-bit: a block that would reach past them is not begun.
  const int64_t end =
      (static_cast<int64_t>(next) - 1 + static_cast<int64_t>(totals.size())) * DayTotals::kSize;
  if (end > INT32_MAX) return DosFiles::CodeFailure(kCodeDiskFull);
  char record[DayTotals::kSize];
  for (auto entry = totals.rbegin(); entry != totals.rend(); ++entry) {
    EncodeDayTotals(*entry, record);
    if (Status put = files.DosPutRecord(handle, record, next, DayTotals::kSize); !put.ok()) {
      return put;
    }
    ++next;
  }
  // Records reach the disk when the file is closed; a failure there is a
  // failed write like any other and must not pass for a day kept.
  return handle.Close();
}

}  // namespace quorvelt
