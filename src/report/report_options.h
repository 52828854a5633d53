// quorvelt-report's command line: a command and its options in any order,
// each option checked against the commands that use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "report/chart.h"
#include "report/formats.h"
#include "report/rollup.h"
#include "settings/board_file_names.h"

namespace quorvelt {

enum class ReportCommand : uint8_t { kNone, kSummary, kExport, kChart, kHtml, kBulletin };

struct ReportOptions {
  std::string history{kHistoryFile};
  std::string config{kConfigFile};
  bool config_given = false;  // --config: the file must be there
  ReportCommand command = ReportCommand::kNone;
  std::string file;  // html, bulletin
  std::string png, svg;
  Period by = Period::kMonth;
  bool by_given = false;  // chart and html choose their period themselves without it
  bool by_node = false;   // --by node: the nodes side by side
  int top = 0;            // --top N: the N busiest days; 0 when not asked
  bool records = false;   // bulletin --records: the board's records for callers
  int node = 0;
  bool node_given = false;
  bool all_nodes = false;
  DayNumber from = kBeforeEveryDay,
            to = kAfterEveryDay;  // day numbers; the extremes when not given
  TextFormat format = TextFormat::kTable;
  long days = -1;  // -1: the command's own default
  ChartCounters what = {true, true, true, true};
  bool help = false, version = false;
};

// Why a command line is wrong, as a value until it is told: the reason, and
// the words of the command line it concerns (`word`, and `other` where a
// reason names two).
struct ReportUsage {
  enum class Reason : uint8_t {
    kNone,
    kUnknownOption,    // word: the option
    kGivenTwice,       // word: the option
    kNeedsValue,       // word: the option
    kBadBy,            // word: the value
    kBadTop,           // word: the value
    kBadNode,          // word: the value
    kBadDate,          // word: --from or --to, other: the value
    kBadDays,          // word: the value
    kBadWhat,          // word: the value
    kNoCommand,        //
    kUnknownCommand,   // word: the command as given
    kNeedsOutputFile,  // word: the command
    kExtraOperand,     // word: the command, other: the operand
    kNotTaken,         // word: the command, other: the option
    kTogether,         // word, other: the two options
    kFromAfterTo,      // word: --from's value, other: --to's
    kExportNeedsFormat,
    kChartNeedsFile,
    kNeedsFileName,  // word: the option
  };
  Reason reason = Reason::kNone;
  std::string word, other;
  bool ok() const { return reason == Reason::kNone; }
};

// The one line that says it, without the program's name.
std::string ReportUsageText(const ReportUsage& usage);

// The options the arguments (without the program's name) give, or why they
// are wrong.
Result<ReportOptions, ReportUsage> ParseReportOptions(const std::vector<std::string>& arguments);

// The most days --days takes.
constexpr long kMostDays = 100000;

// The days the chart, the page and the bulletin keep: --days, else a range's
// days (at most kMostDays), else the command's own default.
long DefaultDays(const ReportOptions& options);

}  // namespace quorvelt
