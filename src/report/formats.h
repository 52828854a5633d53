// The report's texts: the export's CSV and JSON, and the summary as an
// aligned table, CSV or JSON. Each appends to a buffer the caller writes out.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/rollup.h"
#include "report/series.h"

namespace quorvelt {

enum class TextFormat : uint8_t { kTable, kCsv, kJson };

// The export's header line, as RFC 4180 with CR LF line ends.
constexpr const char* kExportCsvHeader =
    "date,node,calls,messages,downloads,uploads,calls_day,messages_day,downloads_day,"
    "uploads_day,span_days,reset";

// total / days as printf's "%.1f" writes it (0.0 for no days), without the
// formatting machinery.
void AppendAverage(std::string& out, int64_t total, int64_t days);

void AppendExportCsv(std::string& out, const NodeDay& day);
// The rows of `days` in turn, gathered in a block and appended a block at
// a time, a date's text made once for the rows that share it.
void AppendExportCsvRows(std::string& out, std::span<const NodeDay> days);
// One object of the export's JSON array; `first` leaves out the separator.
void AppendExportJson(std::string& out, const NodeDay& day, bool first);
// The objects of `days` in turn, the first of them the array's row
// `first_row` (0: no separator), gathered in a block as the CSV rows are.
void AppendExportJsonRows(std::string& out, std::span<const NodeDay> days, int64_t first_row);

// The summary, a period at a time as each closes: the header first, the
// skipped entries last.
class SummaryWriter {
 public:
  SummaryWriter(std::string& out, Period period, bool all_nodes, TextFormat format);
  // Rows, or the end, of a summary whose header and first `rows_before`
  // rows are written elsewhere: the summary in slices.
  SummaryWriter(std::string& out, Period period, bool all_nodes, TextFormat format,
                int64_t rows_before)
      : out_(out),
        period_(period),
        all_nodes_(all_nodes),
        format_(format),
        first_(rows_before == 0) {}
  void Add(const PeriodSummary& p) { Add(std::span<const PeriodSummary>(&p, 1)); }
  // Rows of periods in turn: a roll-up's periods that closed together.
  void Add(std::span<const PeriodSummary> periods);
  // By day: each of `days` as the row of its own day's period (as
  // Rollup::Open makes it), with no period made and handed on first.
  void AddDays(std::span<const NodeDay> days);
  // `more_json`: further members of the JSON object ("name": value, ...).
  void Finish(const SeriesSkips& skips, const std::string& more_json = "");

 private:
  // The row of `p`; `at` is where the table's next row goes, in its blanks.
  void Put(const PeriodSummary& p, size_t& at);
  // Room for the table's row at `at`, laid as blanks; returns the row's size.
  size_t Blanks(size_t at);
  // The name of the period that starts on `start`, made unless it is made.
  void Name(const CivilDay& start);
  std::string& out_;
  Period period_;
  bool all_nodes_;
  TextFormat format_;
  bool first_ = true;
  // The name of the period last written, made once for the periods that
  // share its start (a roll-up's periods close together).
  bool named_ = false;
  DayNumber named_start_ = 0;
  char day_name_[10] = {};
  std::string longer_name_;
  std::string_view name_;
};

}  // namespace quorvelt
