#include "bulletin/rows.h"

#include <algorithm>
#include <cstring>

#include "bulletin/colour_codes.h"
#include "console/cp437.h"
#include "dos/error_table.h"
#include "stats/history.h"

namespace quorvelt {

// The stamp's text's month, day and last two digits of the year, made
// straight from the numbers.
void RowDate(DayStamp day, char out[8]) {
  int32_t m, d, y;
  if (!DayStampDate(day, &m, &d, &y)) {
    const char date[8] = {'%', '%', '/', '%', '%', '/', '%', '%'};
    std::memcpy(out, date, 8);
    return;
  }
  PutShortDate(m, d, y, out);
}

RowFormatter::RowFormatter(const RunSettings& settings)
    : style_(settings.Style), mask_(CompileNumberMask(settings.NumberMask)), counters_(mask_) {
  const std::string colour =
      style_ == BulletinStyle::kGreenbar ? std::string(kGreenbarOdd) : settings.RowColor;
  const size_t width = static_cast<size_t>(mask_.width);
  row_ = colour + std::string(6, ' ');
  date_at_ = row_.size();
  row_ += std::string(8 + 5, ' ');
  for (size_t& at : counters_at_) {
    at = row_.size();
    row_ += std::string(width + 8, ' ');
  }
  row_ += std::string(kColourReset) + settings.LineEnd;
  if (style_ == BulletinStyle::kDouble) {
    row_ += settings.SeparatorColor + std::string(79, box::kHorizontal) +
            std::string(kColourReset) + settings.LineEnd;
  }
}

void RowFormatter::Format(const DayTotals& record, bool odd, char* row) const {
  std::memcpy(row, row_.data(), row_.size());
  if (style_ == BulletinStyle::kGreenbar) {
    row[2] = odd ? kGreenbarOdd[2] : kGreenbarEvenBackground;
  }
  RowDate(record.day, row + date_at_);
  for (int i = 0; i < kCounterCount; ++i) {
    counters_.Format(CounterValue(record.counts, i), row + counters_at_[i]);
  }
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
  // followed, so no file elsewhere takes the bulletin text. It lasts only
  // until it is published, and the next run makes it again from the
  // history: its name is not worth a sync of the folder.
  if (Status created = files.DosCreateEmpty(kWorkFile, Links::Refuse, Entry::Transient);
      !created.ok()) {
    return end_run(BulletinOutcome::Failed::kWorkFile, created);
  }
  Result<DosHandle> work =
      files.DosOpen(kWorkFile, Access::Write, Sharing::DenyNone, Links::Refuse);
  if (!work.ok()) return end_run(BulletinOutcome::Failed::kWorkFile, work.status());

  std::string text;
  for (const std::string& line : heading) {
    text += line;
    text += settings.LineEnd;
  }
  // The first failed write keeps the work file from being published.
  Status written = files.DosWriteText(*work, text);

  Result<DosHandle> history =
      files.DosOpen(settings.HistoryFile, Access::Read, Sharing::Compatibility);
  if (!history.ok()) return end_run(BulletinOutcome::Failed::kHistory, history.status());
  // Without its size the history yields no rows: the host's reason ends the
  // run, as it does when the history is appended to.
  const Result<int64_t> size = files.DosFileSize(*history);
  if (!size.ok()) return end_run(BulletinOutcome::Failed::kHistory, size.status());
  if (*size > INT32_MAX) {
    return end_run(BulletinOutcome::Failed::kHistory, DosFiles::CodeFailure(kCodeDiskFull));
  }
  int32_t count = ShapeOf(*size).ReadBackCount();

  progress.Begin();
  const RowFormatter formatter(settings);
  HistoryRows rows(files, formatter, threads);
  const HistoryRowsOutcome from_history = rows.Write(*history, count, *work, progress);
  written = written.Then(from_history.written);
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
