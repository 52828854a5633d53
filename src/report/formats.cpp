#include "report/formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "bulletin/number_mask.h"
#include "report/digits.h"
#include "stats/counters.h"

namespace quorvelt {

namespace {

char* PutAverage(char* at, int64_t total, int64_t days);

// A row is built in place and appended to the output once: an append a
// field cost more than the field's digits on the export's millions of rows.
// A field never finds less room than the longest it can be; the text so far
// goes out before one would.
class Row {
 public:
  explicit Row(std::string& out) : out_(out) {}
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
  ~Row() { out_.append(text_, static_cast<size_t>(at_ - text_)); }

  void Put(char c) {
    Room(1);
    *at_++ = c;
  }
  // A literal: its length known here.
  template <size_t N>
  void Put(const char (&s)[N]) {
    Room(N - 1);
    std::memcpy(at_, s, N - 1);
    at_ += N - 1;
  }
  void Put(std::string_view s) {
    if (s.empty()) return;  // an empty view may hold no pointer for memcpy
    if (s.size() > sizeof text_) return PutLong(s);
    Room(s.size());
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  void Spaces(size_t n) {
    Room(n);
    std::memset(at_, ' ', n);
    at_ += n;
  }
  void Number(int64_t n) {
    Room(kNumber);
    at_ = PutNumber(at_, n);
  }
  // As printf's %Nd: right-aligned in `width` columns, a wider number as it is.
  void Right(int64_t n, size_t width) {
    if (width > 16) {
      char digits[kNumber];
      const char* end = PutNumber(digits, n);
      return Right(std::string_view(digits, static_cast<size_t>(end - digits)), width);
    }
    Room(16 + kNumber);
    at_ = PutRight(at_, n, width);
  }
  void Right(std::string_view s, size_t width) {
    if (s.size() < width) Spaces(width - s.size());
    Put(s);
  }
  void Left(std::string_view s, size_t width) {
    Put(s);
    if (s.size() < width) Spaces(width - s.size());
  }
  void Date(const CivilDay& day) {
    Room(10);
    at_ = PutIsoDate(at_, day);
  }
  void Average(int64_t total, int64_t days) {
    Room(kAverage);
    at_ = PutAverage(at_, total, days);
  }

 private:
  static constexpr size_t kNumber = 20;   // INT64_MIN's digits and sign
  static constexpr size_t kAverage = 48;  // any int64 total's "%.1f"
  void Room(size_t n) {
    if (static_cast<size_t>(text_ + sizeof text_ - at_) < n) Flush();
  }
  void Flush() {
    out_.append(text_, static_cast<size_t>(at_ - text_));
    at_ = text_;
  }
  void PutLong(std::string_view s) {  // longer than a whole row: straight on
    Flush();
    out_.append(s);
  }
  std::string& out_;
  char text_[512];
  char* at_ = text_;
};

void AppendNumber(std::string& out, int64_t n) {
  char text[20];
  out.append(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, n).ptr - text));
}

// The names with their lengths, for the rows.
constexpr std::string_view kCounterNames[kCounterCount] = {kCounterPlural[0], kCounterPlural[1],
                                                           kCounterPlural[2], kCounterPlural[3]};

// The nearest tenth by integers. Only an exact tie between two tenths depends on
// how the quotient rounds as a double (printf rounds that double's exact
// value), so a tie, a negative total and a huge one go through printf.
char* PutAverage(char* at, int64_t total, int64_t days) {
  if (days <= 0) {
    std::memcpy(at, "0.0", 3);
    return at + 3;
  }
  // Below 2^48 the double's error stays well inside a tenth's rounding.
  constexpr int64_t kLimit = int64_t{1} << 48;
  if (total >= 0 && total <= kLimit && days <= kLimit && (total * 20) % (2 * days) != days) {
    const int64_t tenths = (total * 20 + days) / (2 * days);
    at = PutNumber(at, tenths / 10);
    *at++ = '.';
    *at++ = static_cast<char>('0' + tenths % 10);
    return at;
  }
  char text[48];
  const int n = std::snprintf(text, sizeof text, "%.1f", DailyAverage(total, days));
  std::memcpy(at, text, static_cast<size_t>(n));
  return at + n;
}

// The summary's row of a period in each format; `name` is the period's and
// `busiest` its busiest day's date, empty when it has none.
void SummaryCsv(std::string& out, const PeriodSummary& p, std::string_view name,
                std::string_view busiest) {
  const bool busy = p.busiest.Known();
  Row row(out);
  row.Put(name);
  row.Put(',');
  row.Number(p.node);
  for (int i = 0; i < kCounterCount; ++i) {
    row.Put(',');
    row.Number(CounterValue(p.activity, i));
  }
  row.Put(',');
  row.Number(p.days);
  for (int i = 0; i < kCounterCount; ++i) {
    row.Put(',');
    row.Average(CounterValue(p.activity, i), p.days);
  }
  row.Put(',');
  row.Put(busiest);
  row.Put(',');
  if (busy) row.Number(p.busiest.calls);
  row.Put(',');
  if (busy) row.Number(p.busiest.span_days);
  row.Put(',');
  row.Number(p.resets);
  row.Put(',');
  row.Number(p.gaps);
  row.Put("\r\n");
}

void SummaryJson(std::string& out, const PeriodSummary& p, std::string_view name,
                 std::string_view busiest, bool first) {
  const bool busy = p.busiest.Known();
  Row row(out);
  row.Put(first ? std::string_view("\n  {") : std::string_view(",\n  {"));
  row.Put("\"period\": \"");
  row.Put(name);
  row.Put("\", \"node\": ");
  row.Number(p.node);
  for (int i = 0; i < kCounterCount; ++i) {
    row.Put(", \"");
    row.Put(kCounterNames[i]);
    row.Put("\": ");
    row.Number(CounterValue(p.activity, i));
  }
  row.Put(", \"days\": ");
  row.Number(p.days);
  for (int i = 0; i < kCounterCount; ++i) {
    row.Put(", \"");
    row.Put(kCounterNames[i]);
    row.Put("_per_day\": ");
    row.Average(CounterValue(p.activity, i), p.days);
  }
  row.Put(", \"busiest_day\": ");
  if (busy) {
    row.Put('"');
    row.Put(busiest);
    row.Put('"');
  } else {
    row.Put("null");
  }
  row.Put(", \"busiest_calls\": ");
  if (busy) {
    row.Number(p.busiest.calls);
  } else {
    row.Put("null");
  }
  row.Put(", \"busiest_span_days\": ");
  if (busy) {
    row.Number(p.busiest.span_days);
  } else {
    row.Put("null");
  }
  row.Put(", \"resets\": ");
  row.Number(p.resets);
  row.Put(", \"gaps\": ");
  row.Number(p.gaps);
  row.Put('}');
}

// A number below 10^8 right-aligned to end at `end`, in a column of at
// most eight: its eight digits made as one word (the bulletin's counters'
// way), the leading zeros turned blanks, stored as the eight bytes before
// `end`, whatever column they reach into.
[[gnu::always_inline]] inline void PutColumnEnd(char* end, uint32_t v) {
  if (v < 10) {  // most resets, gaps and spans, and many a day's counters
    end[-1] = static_cast<char>('0' + v);
    return;
  }
  // Most of a day's other numbers have two digits or three: a pair, or a
  // blank and three digits, each one store.
  if (v < 100) {
    std::memcpy(end - 2, kDigitPairs + 2 * v, 2);
    return;
  }
  if (v < 1000) {
    PutLe32(end - 4, static_cast<int32_t>(' ' | number_word::kDigitTables.triple[v] << 8));
    return;
  }
  const uint64_t digits = number_word::Digits(v);
  const int zeros = 8 - number_word::DigitCount(v);  // 0 to 7
  const uint64_t leading = (uint64_t{1} << (8 * zeros)) - 1;
  number_word::PutEight(digits - (leading & 0x1010101010101010u), end - 8);  // '0' - ' '
}

// Whether a value goes in a column as PutColumnEnd writes it: not negative,
// and fewer digits than the column is wide (at most eight).
constexpr bool Fits(int64_t v, uint64_t below) { return static_cast<uint64_t>(v) < below; }

// The table's row's bytes, with and without the node's column and its blank.
constexpr size_t kTableRow = 104, kNodeColumn = 6;
// The blanks laid at once: two rows'.
constexpr size_t kBlankBytes = 2 * (kTableRow + kNodeColumn);

// What the table's row shows of a period: its own, or those of a day's
// own period, made where the row is laid (no period stored and read back,
// and the row's checks see that a day has one reset at most, one gap, and
// its own calls and span as its busiest day's).
struct TableValues {
  int64_t node, calls, messages, downloads, uploads, days, resets, gaps;
  bool busy;  // a busiest day known
  int64_t busiest_calls, busiest_span_days;
};
[[gnu::always_inline]] inline TableValues ValuesOf(const PeriodSummary& p) {
  const Counters& a = p.activity;
  return {p.node,   a.calls, a.messages,        a.downloads,     a.uploads,          p.days,
          p.resets, p.gaps,  p.busiest.Known(), p.busiest.calls, p.busiest.span_days};
}
// As Rollup::Open makes a day's period.
[[gnu::always_inline]] inline TableValues DayValues(const NodeDay& d) {
  if (d.first) return {d.node, 0, 0, 0, 0, 0, 0, 0, false, -1, 1};
  const Counters& a = d.activity;
  return {d.node,       a.calls,     a.messages,      a.downloads,
          a.uploads,    d.span_days, d.reset ? 1 : 0, d.span_days > 1 ? 1 : 0,
          a.calls >= 0, a.calls,     d.span_days};
}

// The table's row laid out once: every separator a blank, so a row is
// blanks, then its numbers stored from the last column to the first (each
// store's blanks fall only on columns still to come) and its texts put
// over. `row` is the row's blanks in the text. False, writing nothing, for
// a row with a value its column cannot take this way: a negative, a wide
// one, an average printf must round; the general row below writes those.
// Inline: every row of a long summary comes through here, and a call a
// row cost about a tenth of the row.
[[gnu::always_inline]] inline bool SummaryTableFixed(char* row, const TableValues& p,
                                                     std::string_view name,
                                                     std::string_view busiest, bool all_nodes) {
  const bool busy = p.busy;
  if (name.size() > 10 || busiest.size() > 10 || (all_nodes && !Fits(p.node, 100000)) ||
      !Fits(p.calls, 100000000) || !Fits(p.messages, 100000000) || !Fits(p.downloads, 100000000) ||
      !Fits(p.uploads, 100000000) || !Fits(p.days, 100000) || !Fits(p.resets, 1000000) ||
      !Fits(p.gaps, 10000) ||
      (busy && (!Fits(p.busiest_calls, 100000000) || !Fits(p.busiest_span_days, 10000)))) {
    return false;
  }
  // As PutAverage: the nearest tenth by integers, but for a tie; the
  // bounds above keep it in 32 bits, one division, none for one day.
  const auto calls = static_cast<uint32_t>(p.calls);
  uint32_t whole = 0, tenth = 0;
  if (p.days == 1) {
    whole = calls;
  } else if (p.days > 0) {
    const auto days = static_cast<uint32_t>(p.days);
    const uint32_t twenty = calls * 20, part = twenty % (2 * days);
    if (part == days) return false;
    const uint32_t tenths = twenty / (2 * days) + (part > days ? 1 : 0);
    whole = tenths / 10;
    tenth = tenths % 10;
  }
  if (whole >= 1000000) return false;  // six digits before the point
  char* const r = row + (all_nodes ? kNodeColumn : 0);
  PutColumnEnd(r + 103, static_cast<uint32_t>(p.gaps));
  PutColumnEnd(r + 98, static_cast<uint32_t>(p.resets));
  if (busy) {
    PutColumnEnd(r + 91, static_cast<uint32_t>(p.busiest_span_days));
    PutColumnEnd(r + 86, static_cast<uint32_t>(p.busiest_calls));
  }
  PutColumnEnd(r + 63, whole);
  r[63] = '.';
  r[64] = static_cast<char>('0' + tenth);
  PutColumnEnd(r + 56, static_cast<uint32_t>(p.days));
  PutColumnEnd(r + 50, static_cast<uint32_t>(p.uploads));
  PutColumnEnd(r + 40, static_cast<uint32_t>(p.downloads));
  PutColumnEnd(r + 30, static_cast<uint32_t>(p.messages));
  PutColumnEnd(r + 20, calls);
  if (all_nodes) PutColumnEnd(row + 16, static_cast<uint32_t>(p.node));
  // A day's dates are ten bytes: one fixed copy, not a call.
  if (busiest.size() == 10) {
    std::memcpy(r + 67, busiest.data(), 10);
  } else if (!busiest.empty()) {
    std::memcpy(r + 67, busiest.data(), busiest.size());
  }
  if (name.size() == 10) {
    std::memcpy(row, name.data(), 10);
  } else if (!name.empty()) {
    std::memcpy(row, name.data(), name.size());
  }
  r[103] = '\n';
  return true;
}

// The general row, appended: any value printf's format takes.
void SummaryTable(std::string& out, const PeriodSummary& p, std::string_view name,
                  std::string_view busiest, bool all_nodes) {
  const bool busy = p.busiest.Known();
  Row row(out);
  // As "%-10s %5d %9d %9d %9d %9d %5d %8.1f  %-10s %8s %4s %6d %4d": the
  // rows of a long summary are many.
  row.Left(name, 10);
  row.Put(' ');
  if (all_nodes) {
    row.Right(p.node, 5);
    row.Put(' ');
  }
  for (int i = 0; i < kCounterCount; ++i) {
    row.Right(CounterValue(p.activity, i), 9);
    row.Put(' ');
  }
  row.Right(p.days, 5);
  row.Put(' ');
  char average[48];
  row.Right(std::string_view(average, static_cast<size_t>(
                                          PutAverage(average, p.activity.calls, p.days) - average)),
            8);
  row.Put("  ");
  row.Left(busiest, 10);
  row.Put(' ');
  if (busy) {
    row.Right(p.busiest.calls, 8);
    row.Put(' ');
    row.Right(p.busiest.span_days, 4);
  } else {
    row.Spaces(8 + 1 + 4);
  }
  row.Put(' ');
  row.Right(p.resets, 6);
  row.Put(' ');
  row.Right(p.gaps, 4);
  row.Put('\n');
}

}  // namespace

void AppendAverage(std::string& out, int64_t total, int64_t days) {
  char text[48];
  out.append(text, static_cast<size_t>(PutAverage(text, total, days) - text));
}

namespace {

// The date, eleven numbers of at most 20 bytes, their commas and the line
// end: the room a CSV row always fits, so no room is checked a field.
constexpr size_t kExportCsvRoom = 10 + 11 * (1 + 20) + 4;

// A day's ISO text, made once for the rows that share it: an export's
// rows come a night at a time.
class DateText {
 public:
  const char* Of(const CivilDay& day) {
    if (!made_ || std::memcmp(&day, &day_, sizeof day) != 0) {
      (void)PutIsoDate(text_, day);
      day_ = day;
      made_ = true;
    }
    return text_;
  }

 private:
  static_assert(sizeof(CivilDay) == 4 * sizeof(int), "compared as its bytes");
  char text_[10] = {};
  CivilDay day_;
  bool made_ = false;
};

// The row ending at `end`, made from its last byte back (no number's
// length worked out); returns its first byte. `date` is the day's ISO text.
char* PutExportCsvBack(char* end, const NodeDay& day, const char* date) {
  // The reset's field, its comma and the line's end: one store.
  char* p = end - 4;
  std::memcpy(p, day.reset ? ",1\r\n" : ",0\r\n", 4);
  // Each field written out, no list of them made a row: a number and the
  // comma before it; most of a day's numbers have one digit, stored with
  // the comma at once, or two, a pair with no longer number's steps.
  auto field = [&p](int64_t n) __attribute__((always_inline)) {
    if (static_cast<uint64_t>(n) < 10) {
      const char text[2] = {',', static_cast<char>('0' + n)};
      p -= 2;
      std::memcpy(p, text, 2);
      return;
    }
    if (static_cast<uint64_t>(n) < 100) {
      p -= 3;
      std::memcpy(p + 1, kDigitPairs + 2 * n, 2);
      *p = ',';
      return;
    }
    p = PutNumberBack(p, n);
    *--p = ',';
  };
  if (day.first) {  // no activity, no span: empty fields
    p -= 5;
    std::memcpy(p, ",,,,,", 5);
  } else {
    const Counters& a = day.activity;
    field(day.span_days);
    field(a.uploads);
    field(a.downloads);
    field(a.messages);
    field(a.calls);
  }
  const Counters& t = day.totals;
  field(t.uploads);
  field(t.downloads);
  field(t.messages);
  field(t.calls);
  field(day.node);
  p -= 10;
  std::memcpy(p, date, 10);
  return p;
}

}  // namespace

void AppendExportCsv(std::string& out, const NodeDay& day) {
  char text[kExportCsvRoom];
  char* const end = text + sizeof text;
  const char* start = PutExportCsvBack(end, day, DateText().Of(day.day));
  out.append(start, static_cast<size_t>(end - start));
}

namespace {

// The export's rows of `days` in turn, each made by put(end, day, its
// index in `days`, date text) from its last byte back in at most `room`
// bytes: a block's rows from the last back, as many as always fit, then
// appended, a block at a time.
template <typename PutBack>
void AppendExportRows(std::string& out, std::span<const NodeDay> days, size_t room, PutBack put) {
  char block[64 * 1024];
  const size_t rows = sizeof block / room;
  char* const end = block + sizeof block;
  DateText date;
  for (size_t first = 0; first < days.size(); first += rows) {
    char* at = end;
    for (size_t i = std::min(days.size(), first + rows); i-- > first;) {
      at = put(at, days[i], i, date.Of(days[i].day));
    }
    out.append(at, static_cast<size_t>(end - at));
  }
}

}  // namespace

void AppendExportCsvRows(std::string& out, std::span<const NodeDay> days) {
  AppendExportRows(out, days, kExportCsvRoom,
                   [](char* end, const NodeDay& day, size_t, const char* date) {
                     return PutExportCsvBack(end, day, date);
                   });
}

namespace {

// A key of the export's JSON (`, "calls": `), made from the counters' names
// at compile time, right-aligned in a fixed block of its room: a row is made
// from its end back, and a key is one copy of its block ending where it
// ends, with no length looked up nor call made a field.
struct JsonKey {
  static constexpr size_t kRoom = 32;
  char text[kRoom] = {};
  size_t size = 0;
};
constexpr JsonKey MakeJsonKey(std::string_view name, std::string_view suffix) {
  JsonKey key;
  const std::string_view parts[] = {", \"", name, suffix, "\": "};
  for (std::string_view part : parts) key.size += part.size();
  size_t at = JsonKey::kRoom - key.size;
  for (std::string_view part : parts) {
    for (char c : part) key.text[at++] = c;
  }
  return key;
}
constexpr JsonKey kTotalKeys[kCounterCount] = {
    MakeJsonKey(kCounterPlural[0], ""), MakeJsonKey(kCounterPlural[1], ""),
    MakeJsonKey(kCounterPlural[2], ""), MakeJsonKey(kCounterPlural[3], "")};
constexpr JsonKey kDayKeys[kCounterCount] = {
    MakeJsonKey(kCounterPlural[0], "_day"), MakeJsonKey(kCounterPlural[1], "_day"),
    MakeJsonKey(kCounterPlural[2], "_day"), MakeJsonKey(kCounterPlural[3], "_day")};
constexpr JsonKey kSpanKey = MakeJsonKey("span_days", "");
static_assert(kDayKeys[2].size < JsonKey::kRoom);  // the longest, ", \"downloads_day\": "

// The key ending at `end`; returns its first byte. Its block's room before
// it is written over too: what comes before it is written after.
char* PutKeyBack(char* end, const JsonKey& key) {
  std::memcpy(end - JsonKey::kRoom, key.text, JsonKey::kRoom);
  return end - key.size;
}
template <size_t N>
char* PutTextBack(char* end, const char (&text)[N]) {
  std::memcpy(end - (N - 1), text, N - 1);
  return end - (N - 1);
}

// Its keys, the date and eleven numbers of at most 20 bytes always fit in
// this room, with a key's full room before the first: no room is checked a
// field.
constexpr size_t kExportJsonRoom = 640;
static_assert(kExportJsonRoom >= 24 + 10 + 11 * (JsonKey::kRoom + 20) + 24);

// The object ending at `end`, made from its last byte back; returns its
// first byte. `date` is the day's ISO text; `first` leaves out the separator.
char* PutExportJsonBack(char* end, const NodeDay& day, bool first, const char* date) {
  char* p =
      day.reset ? PutTextBack(end, ", \"reset\": true}") : PutTextBack(end, ", \"reset\": false}");
  auto field = [&p](int64_t n, const JsonKey& key) { p = PutKeyBack(PutNumberBack(p, n), key); };
  if (day.first) {  // no activity, no span
    p = PutTextBack(p,
                    ", \"calls_day\": null, \"messages_day\": null, \"downloads_day\": null, "
                    "\"uploads_day\": null, \"span_days\": null");
  } else {
    const Counters& a = day.activity;
    field(day.span_days, kSpanKey);
    field(a.uploads, kDayKeys[3]);
    field(a.downloads, kDayKeys[2]);
    field(a.messages, kDayKeys[1]);
    field(a.calls, kDayKeys[0]);
  }
  const Counters& t = day.totals;
  field(t.uploads, kTotalKeys[3]);
  field(t.downloads, kTotalKeys[2]);
  field(t.messages, kTotalKeys[1]);
  field(t.calls, kTotalKeys[0]);
  p = PutTextBack(PutNumberBack(p, day.node), "\", \"node\": ") - 10;
  std::memcpy(p, date, 10);
  return first ? PutTextBack(p, "\n  {\"date\": \"") : PutTextBack(p, ",\n  {\"date\": \"");
}

}  // namespace

void AppendExportJson(std::string& out, const NodeDay& day, bool first) {
  char text[kExportJsonRoom];
  char* const end = text + sizeof text;
  const char* start = PutExportJsonBack(end, day, first, DateText().Of(day.day));
  out.append(start, static_cast<size_t>(end - start));
}

void AppendExportJsonRows(std::string& out, std::span<const NodeDay> days, int64_t first_row) {
  AppendExportRows(out, days, kExportJsonRoom,
                   [first_row](char* end, const NodeDay& day, size_t i, const char* date) {
                     return PutExportJsonBack(end, day, first_row + static_cast<int64_t>(i) == 0,
                                              date);
                   });
}

SummaryWriter::SummaryWriter(std::string& out, Period period, bool all_nodes, TextFormat format)
    : out_(out), period_(period), all_nodes_(all_nodes), format_(format) {
  if (format == TextFormat::kCsv) {
    out +=
        "period,node,calls,messages,downloads,uploads,days,calls_per_day,messages_per_day,"
        "downloads_per_day,uploads_per_day,busiest_day,busiest_calls,busiest_span_days,resets,"
        "gaps\r\n";
  } else if (format == TextFormat::kJson) {
    out += "{\"periods\": [";
  } else {
    char line[256];
    std::snprintf(line, sizeof line, "%-10s %s%9s %9s %9s %9s %5s %8s  %-10s %8s %4s %6s %4s\n",
                  "period", all_nodes ? " node " : "", "calls", "messages", "downloads", "uploads",
                  "days", "calls/d", "busiest", "calls", "span", "resets", "gaps");
    out += line;
  }
}

// Inline: every row of a long summary comes through here.
[[gnu::always_inline]] inline size_t SummaryWriter::Blanks(size_t at) {
  // The rows of the table grow the text as blanks, two rows' at a time, and
  // are filled where they lie: a row made aside and copied, or the text
  // grown a row at a time, cost more than the row's numbers.
  const size_t row_size = kTableRow + (all_nodes_ ? kNodeColumn : 0);
  if (out_.size() - at < row_size) {
    // A fixed count, short enough to be stored in a few moves: the text
    // grown by a length known only at run time, or by more, became a
    // string instruction, slow to start.
    out_.resize(at);
    out_.append(kBlankBytes, ' ');
  }
  return row_size;
}

[[gnu::always_inline]] inline void SummaryWriter::Name(const CivilDay& start) {
  if (named_ && start.number == named_start_) return;
  // A day's name is its date, written in place; the longer periods' are few.
  if (period_ == Period::kDay) {
    name_ =
        std::string_view(day_name_, static_cast<size_t>(PutIsoDate(day_name_, start) - day_name_));
  } else {
    longer_name_ = PeriodName(start, period_);
    name_ = longer_name_;
  }
  named_ = true;
  named_start_ = start.number;
}

[[gnu::always_inline]] inline void SummaryWriter::Put(const PeriodSummary& p, size_t& at) {
  const size_t row_size = format_ == TextFormat::kTable ? Blanks(at) : 0;
  Name(p.start);
  // A day's busiest day is mostly the day itself, whose text is made.
  char busiest_text[10];
  const std::string_view busiest =
      !p.busiest.Known() ? std::string_view()
      : period_ == Period::kDay && p.busiest.day.number == p.start.number
          ? name_
          : std::string_view(
                busiest_text,
                static_cast<size_t>(PutIsoDate(busiest_text, p.busiest.day) - busiest_text));
  switch (format_) {
    case TextFormat::kCsv:
      SummaryCsv(out_, p, name_, busiest);
      break;
    case TextFormat::kJson:
      SummaryJson(out_, p, name_, busiest, first_);
      break;
    case TextFormat::kTable:
      if (SummaryTableFixed(out_.data() + at, ValuesOf(p), name_, busiest, all_nodes_)) {
        at += row_size;
      } else {
        out_.resize(at);  // the rows after it get their blanks anew
        SummaryTable(out_, p, name_, busiest, all_nodes_);
        at = out_.size();
      }
      break;
  }
  first_ = false;
}

void SummaryWriter::Add(std::span<const PeriodSummary> periods) {
  size_t at = out_.size();
  for (const PeriodSummary& p : periods) Put(p, at);
  if (format_ == TextFormat::kTable) out_.resize(at);  // the blanks no row took
}

void SummaryWriter::AddDays(std::span<const NodeDay> days) {
  size_t at = out_.size();
  PeriodSummary p;
  for (const NodeDay& day : days) {
    if (format_ == TextFormat::kTable && period_ == Period::kDay) {
      // The row from the day itself; its busiest day, when known, is the day.
      const size_t row_size = Blanks(at);
      Name(day.day);
      const TableValues values = DayValues(day);
      if (SummaryTableFixed(out_.data() + at, values, name_,
                            values.busy ? name_ : std::string_view(), all_nodes_)) {
        at += row_size;
        first_ = false;
        continue;
      }
    }
    Rollup::Open(p, day.day, day);
    Put(p, at);
  }
  if (format_ == TextFormat::kTable) out_.resize(at);  // the blanks no row took
}

void SummaryWriter::Finish(const SeriesSkips& skips, const std::string& more_json) {
  std::string& out = out_;
  if (format_ == TextFormat::kJson) {
    out += "\n], \"skipped\": {\"replaced\": ";
    AppendNumber(out, skips.replaced);
    out += ", \"out_of_order\": ";
    AppendNumber(out, skips.out_of_order);
    out += ", \"bad_day\": ";
    AppendNumber(out, skips.bad_day);
    out += ", \"short_record\": ";
    AppendNumber(out, skips.short_record);
    out += '}';
    if (!more_json.empty()) out += ", " + more_json;
    out += "}\n";
  } else if (format_ == TextFormat::kTable && skips.Total() > 0) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "skipped: %" PRId64 " replaced by a later run the same day, %" PRId64
                  " out of order, %" PRId64 " with a bad day, %" PRId64 " short\n",
                  skips.replaced, skips.out_of_order, skips.bad_day, skips.short_record);
    out += line;
  }
}

}  // namespace quorvelt
