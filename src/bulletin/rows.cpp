#include "bulletin/rows.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "base/task_pool.h"
#include "bulletin/colour_codes.h"
#include "console/cp437.h"
#include "console/failure_line.h"
#include "console/progress_dots.h"
#include "dos/error_table.h"
#include "stats/history.h"

namespace quorvelt {

namespace {

constexpr size_t kWriteChunk = DosFiles::kBlockSize;
constexpr int kLastDotRow = 22;  // keeps every later screen row inside the text window

}  // namespace

BulletinStyle StyleOf(const std::string& bulletin_type) {
  if (bulletin_type == "GREENBAR") return BulletinStyle::kGreenbar;
  if (bulletin_type == "DOUBLE") return BulletinStyle::kDouble;
  return BulletinStyle::kSingle;
}

void RowDate(DayStamp day, char out[8]) {
  char text[10];
  DayStampToText(day, text);
  const char date[8] = {text[0], text[1], '/', text[3], text[4], '/', text[8], text[9]};
  for (int i = 0; i < 8; ++i) out[i] = date[i];
}

RowFormatter::RowFormatter(const RunSettings& settings)
    : style_(StyleOf(settings.BulletinType)), mask_(CompileNumberMask(settings.NumberMask)) {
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

void RowFormatter::Append(const DayTotals& record, int32_t record_number, std::string& out) {
  size_t start = out.size();
  out += row_;
  char* row = out.data() + start;
  if (style_ == BulletinStyle::kGreenbar) {
    row[2] = record_number % 2 != 0 ? kGreenbarOdd[2] : kGreenbarEvenBackground;
  }
  RowDate(record.day, row + date_at_);
  const int32_t counters[4] = {record.calls, record.messages, record.downloads, record.uploads};
  for (int i = 0; i < 4; ++i) FormatCounter(mask_, counters[i], row + counters_at_[i]);
}

namespace {

unsigned ThreadsFor(const RowThreads& threads) {
  unsigned n = threads.threads != 0 ? threads.threads : std::thread::hardware_concurrency();
  return std::clamp(n, 1u, 8u);
}

}  // namespace

BulletinOutcome WriteBulletin(DosFiles& files, Screen& screen, const HeadingLines& heading,
                              const RunSettings& settings, const RowThreads& threads) {
  BulletinOutcome outcome;
  auto fail = [&](bool with_name) {
    PrintFailureLine(screen, with_name ? settings.HistoryFile : std::string(),
                     DosErrorText(files.DosErrorNumber()));
    outcome.result = PhaseResult::kEndRun;
    return outcome;
  };
  // The work file is made anew: a link planted under its name is never
  // followed, so no file elsewhere takes the bulletin text.
  files.DosCreateEmpty(kWorkFile, Links::Refuse);
  if (files.DosFailed()) return fail(false);
  int16_t work = files.DosOpen(kWorkFile, Access::Write, Sharing::DenyNone, Links::Refuse);
  if (files.DosFailed()) return fail(false);

  std::string buffer;
  buffer.reserve(kWriteChunk + 4096);
  auto write_out = [&]() {
    if (buffer.empty()) return;
    files.DosWriteText(work, buffer);
    if (files.DosFailed() && outcome.write_error == 0) outcome.write_error = files.DosErrorNumber();
    buffer.clear();
  };
  for (const std::string& line : heading) {
    buffer += line;
    buffer += settings.LineEnd;
  }
  write_out();

  int16_t history = files.DosOpen(settings.HistoryFile, Access::Read, Sharing::Compatibility);
  if (files.DosFailed()) return fail(true);
  int32_t count = RecordsInSize(files.DosFileSize(history), DayTotals::kSize);

  constexpr uint8_t kAttribute = 13;
  int16_t row = 8;  // right below the reading row
  screen.PlaceCursor(row, 1);
  screen.PrintAt("Creating New Bulletin ", kAttribute, 0);
  // A dot per four records from column 24 to 74, then on from column 1 of
  // the next row, never below row 22.
  ProgressDots dots({row, 23, 4, 75, 1, kLastDotRow, kAttribute});
  RowFormatter formatter(settings);
  bool any_record_read = false;
  const unsigned parts = ThreadsFor(threads);
  if (count >= threads.min_records && parts > 1) {
    // Blocks of records, newest first, one read each. While the threads
    // format one block's rows in `parts` slices, this thread writes the
    // rows of the block before it and reads, and counts the dots of, the
    // block after, so the screen ends the same and the bytes come out in
    // the same order.
    TaskPool pool(parts);
    const int32_t block = std::max<int32_t>(threads.block_records, 1);
    struct Records {
      std::vector<char> raw;
      int32_t low = 0, high = 0, whole = 0;
    };
    Records records[2];
    std::vector<std::string> rows[2];
    for (int i = 0; i < 2; ++i) {
      records[i].raw.resize(static_cast<size_t>(block) * DayTotals::kSize);
      rows[i].resize(parts);
    }
    std::vector<RowFormatter> formatters(parts, formatter);
    write_out();
    auto read_block = [&](Records& b, int32_t high) {
      b.high = high;
      b.low = std::max<int32_t>(1, high - block + 1);
      b.whole =
          files.DosGetRecords(history, b.raw.data(), b.low, b.high - b.low + 1, DayTotals::kSize);
      dots.Count(screen, b.high - b.low + 1);
      if (b.whole > 0) any_record_read = true;
    };
    int which = 0;  // the block being formatted
    std::function<void(unsigned)> format = [&](unsigned p) {
      const Records& b = records[which];
      std::string& out = rows[which][p];
      out.clear();
      const int32_t span = b.high - b.low + 1;
      const int32_t per = (span + static_cast<int32_t>(parts) - 1) / static_cast<int32_t>(parts);
      const int32_t top = b.high - static_cast<int32_t>(p) * per;
      const int32_t bottom = std::max(b.low, top - per + 1);
      for (int32_t n = top; n >= bottom; --n) {
        // A record that did not come whole yields no row.
        if (n - b.low >= b.whole) continue;
        const DayTotals record =
            DecodeDayTotals(b.raw.data() + static_cast<size_t>(n - b.low) * DayTotals::kSize);
        if (record.sourceIndex == 0) formatters[p].Append(record, n, out);
      }
    };
    auto write_rows = [&](std::vector<std::string>& slices) {
      for (std::string& slice : slices) {
        if (slice.empty()) continue;
        files.DosWriteText(work, slice);
        if (files.DosFailed() && outcome.write_error == 0) {
          outcome.write_error = files.DosErrorNumber();
        }
        slice.clear();
      }
    };
    read_block(records[which], count);
    for (;;) {
      pool.Start(format);
      write_rows(rows[1 - which]);  // the block before, empty at the first
      const int32_t next = records[which].low - 1;
      if (next >= 1) read_block(records[1 - which], next);
      pool.Wait();
      if (next < 1) {
        write_rows(rows[which]);
        break;
      }
      which = 1 - which;
    }
  } else {
    for (int32_t n = count; n >= 1; --n) {
      dots.Count(screen);
      DayTotals record;
      // A record that reads short yields no row; it still counts for the dots
      // and for the GREENBAR colours.
      if (!ReadHistoryRecord(files, history, n, &record)) continue;
      any_record_read = true;
      if (record.sourceIndex != 0) continue;
      formatter.Append(record, n, buffer);
      if (buffer.size() >= kWriteChunk) write_out();
    }
  }
  write_out();
  files.DosClose(history);
  files.DosClose(work);
  if (files.DosFailed() && outcome.write_error == 0) outcome.write_error = files.DosErrorNumber();
  outcome.written = any_record_read && outcome.write_error == 0;
  outcome.console_row = dots.row();
  return outcome;
}

}  // namespace quorvelt
