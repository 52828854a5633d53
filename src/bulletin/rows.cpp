#include "bulletin/rows.h"

#include "dates/formdate.h"
#include "stats/history.h"
#include "support/error_table.h"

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

RowFormatter::RowFormatter(const RunSettings& settings, const CalendarDate& today)
    : style_(StyleOf(settings.BulletinType)),
      settings_(settings),
      today_(today),
      mask_(CompileNumberMask(settings.NumberMask)) {
  separator_ = settings.SeparatorColor + std::string(79, static_cast<char>(196)) + "@X00" +
               settings.LineEnd;
}

void RowFormatter::AppendDate(DayStamp day, std::string& out) {
  char text[10];
  DayStampToText(day, text);
  int16_t status = 0;
  FormDate(std::string_view(text, 10), "MM/DD/YY", date_, status, today_);
  if (status != 0) {
    // A day the date check refuses (29 February 1900, how 02/29/00 is
    // stored) or out of range still shows its own date, never the last row's.
    const char own[8] = {text[0], text[1], '/', text[3], text[4], '/', text[8], text[9]};
    date_.assign(own, 8);
  }
  out += date_;
}

void RowFormatter::AppendCounter(int32_t value, std::string& out) {
  char number[12];
  int length = CounterText(value, number);
  char field[NumberMask::kMaxWidth];
  int width = FormatNumber(mask_, std::string_view(number, static_cast<size_t>(length)), field);
  out.append(field, static_cast<size_t>(width));
}

void RowFormatter::Append(const DayTotals& record, int32_t record_number, std::string& out) {
  if (style_ == BulletinStyle::kGreenbar) {
    out += record_number % 2 != 0 ? "@X38" : "@X78";
  } else {
    out += settings_.RowColor;
  }
  out.append(6, ' ');
  AppendDate(record.day, out);
  out.append(5, ' ');
  AppendCounter(record.calls, out);
  out.append(8, ' ');
  AppendCounter(record.messages, out);
  out.append(8, ' ');
  AppendCounter(record.downloads, out);
  out.append(8, ' ');
  AppendCounter(record.uploads, out);
  out.append(8, ' ');
  out += "@X00";
  out += settings_.LineEnd;
  if (style_ == BulletinStyle::kDouble) out += separator_;
}

BulletinOutcome WriteBulletin(DosFiles& files, Screen& screen, const HeadingLines& heading,
                              const RunSettings& settings, const CalendarDate& today) {
  BulletinOutcome outcome;
  auto fail = [&](bool with_name) {
    screen.PrintText("Error: ");
    if (with_name) {
      screen.PrintText(settings.HistoryFile);
      screen.PrintText(" ");
    }
    screen.PrintLine(DosErrorText(files.DosErrorNumber()));
    outcome.result = PhaseResult::kEndRun;
    return outcome;
  };
  files.DosCreateEmpty(kWorkFile);
  if (files.DosFailed()) return fail(false);
  int16_t work = files.DosOpen(kWorkFile, Access::Write, Sharing::DenyNone);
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
  int16_t row = 8;
  screen.PlaceCursor(row, 1);
  screen.PrintAt("Creating New Bulletin ", kAttribute, 0);
  int16_t column = 23;
  int16_t dots = 0;
  RowFormatter formatter(settings, today);
  bool any_record_read = false;
  for (int32_t n = count; n >= 1; --n) {
    dots = static_cast<int16_t>(dots + 1);
    ++column;
    if (dots % 4 == 0) {
      column = static_cast<int16_t>(column - 3);
      if (column >= 75) {
        column = 1;
        if (row < kLastDotRow) ++row;
      }
      screen.PlaceCursor(row, column);
      screen.PrintAt(".", kAttribute, 0);
    }
    DayTotals record;
    // A record that reads short yields no row; it still counts for the dots
    // and for the GREENBAR colours.
    if (!ReadHistoryRecord(files, history, n, &record)) continue;
    any_record_read = true;
    if (record.sourceIndex != 0) continue;
    formatter.Append(record, n, buffer);
    if (buffer.size() >= kWriteChunk) write_out();
  }
  write_out();
  files.DosClose(history);
  files.DosClose(work);
  if (files.DosFailed() && outcome.write_error == 0) outcome.write_error = files.DosErrorNumber();
  outcome.written = any_record_read && outcome.write_error == 0;
  outcome.console_row = row;
  return outcome;
}

}  // namespace quorvelt
