#include "bulletin/rows.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "base/bytes.h"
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

// Fewer rows than this are formatted in less time than the block after them
// takes to read, so another thread would only be woken for nothing.
constexpr int32_t kRowsPerWorker = 2048;
constexpr unsigned kMostWorkers = 8;

}  // namespace

unsigned RowWorkers(int32_t rows, unsigned cpus) {
  if (cpus <= 1) return 0;
  const unsigned wanted = static_cast<unsigned>(std::max<int32_t>(rows, 1) + kRowsPerWorker - 1) /
                          static_cast<unsigned>(kRowsPerWorker);
  return std::clamp(wanted, 1u, std::min(cpus - 1, kMostWorkers));
}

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
  if (count >= threads.min_records && threads.threads != 1) {
    // Blocks of records, newest first, one read each. While the workers
    // format one block's rows in slices, this thread writes the rows of the
    // block before it and reads, and counts the dots of, the block after,
    // so the screen ends the same and the bytes come out in the same order.
    // Each block gets as many workers as the rows of the one before call
    // for (the first block's are counted here); with one CPU this thread
    // formats them itself.
    const unsigned cpus = threads.threads != 0 ? 0 : files.UsableCpus();
    const unsigned most = threads.threads != 0 ? threads.threads : RowWorkers(INT32_MAX, cpus);
    auto workers_for = [&](int32_t rows) {
      return threads.threads != 0 ? threads.threads : RowWorkers(rows, cpus);
    };
    std::optional<TaskPool> pool;  // started when a block first needs a worker
    const int32_t block = std::max<int32_t>(threads.block_records, 1);
    struct Records {
      std::vector<char> raw;
      int32_t low = 0, high = 0, whole = 0;
      unsigned parts = 1;             // the slices its rows are formatted in
      std::vector<std::string> rows;  // one per slice
      std::vector<int32_t> yielded;   // rows per slice
    };
    Records records[2];
    for (Records& r : records) {
      r.raw.resize(static_cast<size_t>(block) * DayTotals::kSize);
      r.rows.resize(std::max(most, 1u));
      r.yielded.resize(std::max(most, 1u));
    }
    std::vector<RowFormatter> formatters(std::max(most, 1u), formatter);
    write_out();
    auto read_block = [&](Records& b, int32_t high) {
      b.high = high;
      b.low = std::max<int32_t>(1, high - block + 1);
      b.whole =
          files.DosGetRecords(history, b.raw.data(), b.low, b.high - b.low + 1, DayTotals::kSize);
      dots.Count(screen, b.high - b.low + 1);
      if (b.whole > 0) any_record_read = true;
    };
    // A record makes a row when it came whole and from PCBSTATS.DAT record 1.
    auto is_row = [](const Records& b, int32_t n) {
      return n - b.low < b.whole &&
             GetLe16(b.raw.data() + static_cast<size_t>(n - b.low) * DayTotals::kSize) == 0;
    };
    int which = 0;  // the block being formatted
    auto format_slice = [&](unsigned p) {
      Records& b = records[which];
      std::string& out = b.rows[p];
      out.clear();
      const int32_t span = b.high - b.low + 1;
      const int32_t parts = static_cast<int32_t>(b.parts);
      const int32_t per = (span + parts - 1) / parts;
      const int32_t top = b.high - static_cast<int32_t>(p) * per;
      const int32_t bottom = std::max(b.low, top - per + 1);
      int32_t yielded = 0;
      for (int32_t n = top; n >= bottom; --n) {
        if (!is_row(b, n)) continue;
        const DayTotals record =
            DecodeDayTotals(b.raw.data() + static_cast<size_t>(n - b.low) * DayTotals::kSize);
        formatters[p].Append(record, n, out);
        ++yielded;
      }
      b.yielded[p] = yielded;
    };
    const std::function<void(unsigned)> format = format_slice;
    auto write_rows = [&](Records& b) {
      for (unsigned p = 0; p < b.parts; ++p) {
        std::string& slice = b.rows[p];
        if (slice.empty()) continue;
        files.DosWriteText(work, slice);
        if (files.DosFailed() && outcome.write_error == 0) {
          outcome.write_error = files.DosErrorNumber();
        }
        slice.clear();
      }
    };
    read_block(records[which], count);
    int32_t first_rows = 0;
    if (threads.threads == 0) {
      const Records& b = records[which];
      for (int32_t n = b.high; n >= b.low; --n) first_rows += is_row(b, n) ? 1 : 0;
    }
    unsigned workers = workers_for(first_rows);
    records[1 - which].parts = 0;  // nothing before the first block
    for (;;) {
      Records& current = records[which];
      Records& other = records[1 - which];
      current.parts = std::max(workers, 1u);
      if (workers == 0) {
        format_slice(0);
      } else {
        if (!pool) pool.emplace();
        pool->Start(format, workers);
      }
      write_rows(other);
      const int32_t next = current.low - 1;
      if (next >= 1) read_block(other, next);
      if (workers != 0) pool->Wait();
      if (next < 1) {
        write_rows(current);
        break;
      }
      int32_t rows = 0;
      for (unsigned p = 0; p < current.parts; ++p) rows += current.yielded[p];
      workers = workers_for(rows);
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
