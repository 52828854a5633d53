#include "bulletin/rows.h"

#include <algorithm>
#include <cstring>

#include "bulletin/colour_codes.h"
#include "console/cp437.h"
#include "dos/error_table.h"
#include "stats/history.h"

namespace quorvelt {

// The stamp's text's month, day and last two digits of the year.
void RowDate(DayStamp day, char out[8]) {
  if (!StampShortDate(day, out)) {
    const char date[8] = {'%', '%', '/', '%', '%', '/', '%', '%'};
    std::memcpy(out, date, 8);
  }
}

RowFormatter::RowFormatter(const RunSettings& settings)
    : mask_(CompileNumberMask(settings.NumberMask)), counters_(mask_) {
  const bool greenbar = settings.Style == BulletinStyle::kGreenbar;
  const std::string colour = greenbar ? std::string(kGreenbarOdd) : settings.RowColor;
  const size_t width = static_cast<size_t>(mask_.width);
  std::string row = colour + std::string(6, ' ');
  date_at_ = row.size();
  row += std::string(8 + 5, ' ');
  for (size_t& at : counters_at_) {
    at = row.size();
    row += std::string(width + 8, ' ');
  }
  row += std::string(kColourReset) + settings.LineEnd;
  if (settings.Style == BulletinStyle::kDouble) {
    row += settings.SeparatorColor + std::string(79, box::kHorizontal) + std::string(kColourReset) +
           settings.LineEnd;
  }
  rows_[0] = rows_[1] = row;
  if (greenbar) rows_[0][2] = kGreenbarEvenBackground;
}

// The row's bytes are only ever written through `row` (it points into a text
// of the caller's, never at the record or this formatter's own templates):
// said so, the compiler keeps the layout's fields in registers across the
// row's stores rather than loading them again after each.
void RowFormatter::Format(const DayTotals& record, bool odd, char* __restrict row) const {
  // The template in 16-byte moves, the last overlapping the one before: a
  // row is longer than 16 bytes, and no call is made for its few moves.
  const std::string& blank = rows_[odd ? 1 : 0];
  const size_t bytes = blank.size();
  for (size_t at = 0; at + 16 < bytes; at += 16) std::memcpy(row + at, blank.data() + at, 16);
  std::memcpy(row + bytes - 16, blank.data() + bytes - 16, 16);
  RowDate(record.day, row + date_at_);
  // Eight blanks follow every counter's field.
  counters_.FormatBeforeBlanks(record.counts.calls, row + counters_at_[0]);
  counters_.FormatBeforeBlanks(record.counts.messages, row + counters_at_[1]);
  counters_.FormatBeforeBlanks(record.counts.downloads, row + counters_at_[2]);
  counters_.FormatBeforeBlanks(record.counts.uploads, row + counters_at_[3]);
}

BulletinOutcome WriteBulletin(DosFiles& files, RecordProgress& progress,
                              const HeadingLines& heading, const RunSettings& settings,
                              const RowThreads& threads) {
  BulletinOutcome outcome;
  auto end_run = [&](BulletinOutcome::Failed failed, Status failure) {
    outcome.status = failure;
    outcome.failed = failed;
    return outcome;
  };
  // The work file is made anew: a link planted under its name is never
  // followed, so no file elsewhere takes the bulletin text; and it is
  // written through the handle that made it, so nothing put under its name
  // after the making is written instead. It lasts only until it is
  // published, and the next run makes it again from the history: its name
  // is not worth a sync of the folder.
  Result<DosHandle> work = files.DosCreate(kWorkFile, Links::Refuse, Entry::Transient);
  if (!work.ok()) return end_run(BulletinOutcome::Failed::kWorkFile, work.status());

  std::string text;
  for (const std::string& line : heading) {
    text += line;
    text += settings.LineEnd;
  }
  // The heading goes with the rows, in the same writes where it can; a run
  // the history ends leaves the work file the heading alone.
  auto history_fails = [&](Status failure) {
    (void)files.DosWriteText(*work, text);
    return end_run(BulletinOutcome::Failed::kHistory, failure);
  };
  Result<DosHandle> history =
      files.DosOpen(settings.HistoryFile, Access::Read, Sharing::Compatibility);
  if (!history.ok()) return history_fails(history.status());
  // Without its size the history yields no rows: the host's reason ends the
  // run, as it does when the history is appended to.
  const Result<int64_t> size = files.DosFileSize(*history);
  if (!size.ok()) return history_fails(size.status());
  if (*size > INT32_MAX) return history_fails(DosFiles::CodeFailure(kCodeDiskFull));
  int32_t count = ShapeOf(*size).ReadBackCount();

  progress.Begin();
  const RowFormatter formatter(settings);
  HistoryRows rows(files, formatter, threads);
  const HistoryRowsOutcome from_history = rows.Write(*history, count, *work, progress, text);
  // The first failed write keeps the work file from being published.
  Status written = from_history.written;
  (void)history->Close();  // only read from: its close loses nothing
  written = written.Then(work->Close());
  if (!written.ok()) {
    outcome.status = written;
    outcome.failed = BulletinOutcome::Failed::kWrite;
  }
  outcome.written = from_history.any_record_read && written.ok();
  return outcome;
}

}  // namespace quorvelt
