/*
 * Turns the words of a command line into ReportOptions, or into a ReportUsage telling the first
 * thing found wrong. ParseReportOptions looks for help and version first, then sorts the words,
 * settles the command and checks the combinations, stopping at the first failure. The steps share
 * a ReportOptions that fills up and a Given that remembers which options were written, since a
 * value alone cannot always tell that. The tables of commands and options drive both the reading
 * and the refusals, and ReportUsageText words the result afterwards.
 */
#include "report/report_options.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "report/activity_bulletin.h"

namespace quorvelt {

namespace {

using Command = ReportCommand;

struct CommandName {
  const char* name;
  Command command;
};
// Read both ways: TakeCommand goes from name to command, NameOf from command to name for the
// messages. kNone has no row, so no word can select it.
constexpr CommandName kCommands[] = {{"summary", Command::kSummary},
                                     {"export", Command::kExport},
                                     {"chart", Command::kChart},
                                     {"html", Command::kHtml},
                                     {"bulletin", Command::kBulletin}};

const char* NameOf(Command command) {
  for (const CommandName& c : kCommands) {
    if (c.command == command) return c.name;
  }
  return "";
}

// The values index Given's `seen` and `values`, so they run from 0 without gaps.
enum class Option : uint8_t {
  kHistory,
  kConfig,
  kBy,
  kTop,
  kRecords,
  kNode,
  kAllNodes,
  kFrom,
  kTo,
  kCsv,
  kJson,
  kPng,
  kSvg,
  kDays,
  kWhat,
};
// Counts up to kWhat, which must therefore stay the last enumerator; one added after it would fall
// outside the arrays sized by this.
constexpr size_t kOptionCount = static_cast<size_t>(Option::kWhat) + 1;

// Each option and the commands that use it; an option is refused by the
// others.
struct OptionUse {
  const char* name;
  Option option;
  bool takes_value;
  std::initializer_list<Command> commands;
};
// An initializer_list does not own its elements. The rows below that copy this one share its
// array, which lasts as long as the program because it is declared at namespace scope.
constexpr std::initializer_list<Command> kEveryCommand = {
    Command::kSummary, Command::kExport, Command::kChart, Command::kHtml, Command::kBulletin};
// A row too many does not compile, but a row too few does: the last entry would then hold a null
// name, which Find would compare with a string. Add the enumerator and its row together.
const OptionUse kOptions[kOptionCount] = {
    {"--history", Option::kHistory, true, kEveryCommand},
    {"--config", Option::kConfig, true, {Command::kHtml, Command::kBulletin}},
    {"--by", Option::kBy, true, {Command::kSummary, Command::kChart, Command::kHtml}},
    {"--top", Option::kTop, true, {Command::kSummary}},
    {"--records", Option::kRecords, false, {Command::kBulletin}},
    {"--node", Option::kNode, true, kEveryCommand},
    {"--all-nodes", Option::kAllNodes, false, {Command::kSummary}},
    {"--from", Option::kFrom, true, kEveryCommand},
    {"--to", Option::kTo, true, kEveryCommand},
    {"--csv", Option::kCsv, false, {Command::kSummary, Command::kExport}},
    {"--json", Option::kJson, false, {Command::kSummary, Command::kExport}},
    {"--png", Option::kPng, true, {Command::kChart}},
    {"--svg", Option::kSvg, true, {Command::kChart}},
    {"--days", Option::kDays, true, {Command::kChart, Command::kHtml, Command::kBulletin}},
    {"--what", Option::kWhat, true, {Command::kChart, Command::kHtml}},
};

// Searches by the enumerator, not by position, so the rows may stand in any order.
const OptionUse& Use(Option option) {
  for (const OptionUse& o : kOptions) {
    if (o.option == option) return o;
  }
  return kOptions[0];  // every option has its line
}

// Only the whole word matches, so a value must be a word of its own: "--top=5" finds nothing and
// ends as an unknown option.
const OptionUse* Find(const std::string& name) {
  for (const OptionUse& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// The command line as given: the options in their order with the values
// as written, and the other words.
struct Given {
  // Keeps the order of writing, so that of several options the command does not take, the first
  // written is the one reported.
  std::vector<Option> options;
  std::bitset<kOptionCount> seen;
  // The raw text, empty for switches; CheckTogether quotes the two dates from here, as `o` holds
  // them only as day numbers.
  std::array<std::string, kOptionCount> values;
  std::vector<std::string> operands;
  bool Has(Option o) const { return seen[static_cast<size_t>(o)]; }
  bool Both(Option a, Option b) const { return Has(a) && Has(b); }
};

// A word of the command line as a message quotes it: on one line, control
// characters written as \xNN.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they are copied unchanged, which keeps UTF-8 text readable. A tab becomes \x09.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Leaves `day_number` untouched when it fails.
bool ParseDate(const std::string& text, DayNumber* day_number) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // Ten characters and exactly three conversions are required. "2001-1-02x" has the length, but
  // its tail is a fourth conversion, so it is refused.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) {
    return false;
  }
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  CivilDay day = CivilDayOf(y, m, d);
  // The number is turned back into a date to catch a day its month does not have, which the plain
  // limits above let through.
  if (CivilDayOfNumber(day.number).day != d) return false;  // 31 April and the like
  *day_number = day.number;
  return true;
}

bool ParseCount(const std::string& text, long low, long high, long* value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // An empty text needs its own test: strtol would give 0 with `end` at the terminator, and --node
  // accepts 0. A number too large for long comes back as the extreme of long, beyond the limits
  // the callers pass.
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// Clears all the counters first, so the list replaces the default of all four instead of adding to
// it. A name given twice does no harm.
bool ParseWhat(const std::string& text, ChartCounters* what) {
  *what = {false, false, false, false};
  size_t start = 0;
  // `<=` gives the end of the text a turn too, so an empty value or a trailing comma yields an
  // empty name and is refused. "calls,uploads" takes 0 to 5, then 6 to 13, and stops at 14.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = text.substr(start, comma - start);
    bool known = false;
    for (int i = 0; i < kCounterCount; ++i) {
      if (name == kCounterPlural[i]) (*what)[i] = known = true;
    }
    if (!known) return false;
    start = comma + 1;
  }
  return true;
}

// --by's value: a period, or the nodes side by side.
bool ParseBy(const std::string& value, ReportOptions* o) {
  static constexpr std::pair<const char*, Period> kPeriods[] = {{"day", Period::kDay},
                                                                {"week", Period::kWeek},
                                                                {"month", Period::kMonth},
                                                                {"year", Period::kYear}};
  for (const auto& [name, period] : kPeriods) {
    if (value == name) {
      o->by = period;
      return true;
    }
  }
  // With node the period in `by` keeps its default.
  if (value != "node") return false;
  o->by_node = true;
  return true;
}

// --csv and --json write the same field, so the later one would win here; CheckTogether refuses
// the pair by looking at Given.
void TakeSwitch(Option option, ReportOptions* o) {
  switch (option) {
    case Option::kAllNodes:
      o->all_nodes = true;
      break;
    case Option::kRecords:
      o->records = true;
      break;
    case Option::kCsv:
      o->format = TextFormat::kCsv;
      break;
    case Option::kJson:
      o->format = TextFormat::kJson;
      break;
    default:
      break;
  }
}

using Reason = ReportUsage::Reason;

constexpr long kMostTop = 1000, kMostNode = 65535;

// Makes a failure; success is a ReportUsage left at its defaults, which is what `return {}` gives.
ReportUsage Wrong(Reason reason, std::string word = "", std::string other = "") {
  return {reason, std::move(word), std::move(other)};
}

// Takes one option's value into `o`; why it is wrong, or success.
ReportUsage TakeValue(Option option, const std::string& value, ReportOptions* o) {
  long v = 0;
  switch (option) {
    case Option::kHistory:
      o->history = value;
      break;
    case Option::kConfig:
      o->config = value;
      o->config_given = true;
      break;
    case Option::kBy:
      o->by_given = true;
      if (!ParseBy(value, o)) return Wrong(Reason::kBadBy, value);
      break;
    case Option::kTop:
      // The lowest count is 1, so a `top` of 0 can stand for an option not given.
      if (!ParseCount(value, 1, kMostTop, &v)) return Wrong(Reason::kBadTop, value);
      o->top = static_cast<int>(v);
      break;
    case Option::kNode:
      if (!ParseCount(value, 0, kMostNode, &v)) return Wrong(Reason::kBadNode, value);
      // 0 is a node that can be asked for, hence the separate `node_given`.
      o->node = static_cast<int>(v);
      o->node_given = true;
      break;
    case Option::kFrom:
    case Option::kTo:
      if (!ParseDate(value, option == Option::kFrom ? &o->from : &o->to)) {
        // One case serves both options, so the name goes along to tell which date was wrong.
        return Wrong(Reason::kBadDate, Use(option).name, value);
      }
      break;
    case Option::kPng:
      o->png = value;
      break;
    case Option::kSvg:
      o->svg = value;
      break;
    case Option::kDays:
      // Written straight into `days`, which ParseCount changes only on success; -1 goes on meaning
      // not given.
      if (!ParseCount(value, 1, kMostDays, &o->days)) return Wrong(Reason::kBadDays, value);
      break;
    case Option::kWhat:
      if (!ParseWhat(value, &o->what)) return Wrong(Reason::kBadWhat, value);
      break;
    default:
      break;
  }
  return {};
}

// --help and --version win wherever they stand before "--".
bool HelpOrVersion(const std::vector<std::string>& args, ReportOptions* o) {
  // Runs before anything is checked, so a mistake elsewhere on the line does not hide the help. Of
  // the two, the first written wins.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      o->help = true;
      return true;
    }
    if (a == "--version") {
      o->version = true;
      return true;
    }
  }
  return false;
}

// Sorts the words into options, taken as they come, and operands.
ReportUsage ReadWords(const std::vector<std::string>& args, ReportOptions* o, Given* given) {
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-" is a file (standard output), as are all words after "--".
    if (options_end || a.size() < 2 || a[0] != '-') {
      given->operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    const OptionUse* use = Find(a);
    if (use == nullptr) return Wrong(Reason::kUnknownOption, a);
    // Tested before the value is taken, so a second one never replaces the first.
    if (given->Has(use->option)) return Wrong(Reason::kGivenTwice, a);
    given->seen.set(static_cast<size_t>(use->option));
    given->options.push_back(use->option);
    if (!use->takes_value) {
      TakeSwitch(use->option, o);
      continue;
    }
    if (i + 1 >= args.size()) return Wrong(Reason::kNeedsValue, a);
    // Steps past the value, so the loop does not read it as a word of its own: in "--node -5" the
    // "-5" reaches ParseCount and is refused as a bad node, not as an unknown option. The next
    // line's `args[i]` is already the value.
    given->values[static_cast<size_t>(use->option)] = args[++i];
    if (ReportUsage taken = TakeValue(use->option, args[i], o); !taken.ok()) return taken;
  }
  return {};
}

// The command, its output file and each option given: one it takes.
ReportUsage TakeCommand(const Given& given, ReportOptions* o) {
  const std::vector<std::string>& operands = given.operands;
  if (operands.empty()) return Wrong(Reason::kNoCommand);
  // The first operand is the command, even when options stand before it.
  for (const CommandName& c : kCommands) {
    if (operands[0] == c.name) o->command = c.command;
  }
  if (o->command == Command::kNone) return Wrong(Reason::kUnknownCommand, operands[0]);
  const std::string command = NameOf(o->command);
  const bool takes_file = o->command == Command::kHtml || o->command == Command::kBulletin;
  if (takes_file && operands.size() < 2) return Wrong(Reason::kNeedsOutputFile, command);
  // For "html a.html b" the limit is 2 and the third word is reported; for "summary x" it is 1 and
  // the second is.
  if (operands.size() > (takes_file ? 2u : 1u)) {
    return Wrong(Reason::kExtraOperand, command, operands[takes_file ? 2 : 1]);
  }
  if (takes_file) o->file = operands[1];
  for (Option option : given.options) {
    bool used = false;
    // Checked only now because options may stand before the command that decides whether they fit.
    for (Command c : Use(option).commands) used = used || c == o->command;
    if (!used) return Wrong(Reason::kNotTaken, command, Use(option).name);
  }
  return {};
}

// The options that do not go together, and what a command cannot do without.
ReportUsage CheckTogether(const Given& given, const ReportOptions& o) {
  // Needs the command already settled by TakeCommand.
  const std::string command = NameOf(o.command);
  auto together = [](const char* a, const char* b) { return ReportUsage{Reason::kTogether, a, b}; };
  if (given.Both(Option::kCsv, Option::kJson)) return together("--csv", "--json");
  if (given.Both(Option::kPng, Option::kSvg)) return together("--png", "--svg");
  if (given.Both(Option::kAllNodes, Option::kNode)) return together("--all-nodes", "--node");
  // --days with --to is not refused; only the start of the range would be told twice.
  if (given.Both(Option::kDays, Option::kFrom)) return together("--days", "--from");
  // The table lets chart and html take --by, but the value node is for summary alone, which a row
  // cannot express.
  if (o.by_node && o.command != Command::kSummary) {
    return Wrong(Reason::kNotTaken, command, "--by node");
  }
  if (o.by_node && given.Has(Option::kNode)) return together("--by node", "--node");
  if (o.by_node && o.all_nodes) return together("--by node", "--all-nodes");
  if (o.top > 0 && o.format == TextFormat::kCsv) return together("--top", "--csv");
  if (o.top > 0 && (o.by_node || o.all_nodes)) {
    return together("--top", o.by_node ? "--by node" : "--all-nodes");
  }
  // With only one of the two given, the other is still at its extreme and this does not hold.
  // Equal dates pass, as a range of one day.
  if (o.from > o.to) {
    return Wrong(Reason::kFromAfterTo, given.values[static_cast<size_t>(Option::kFrom)],
                 given.values[static_cast<size_t>(Option::kTo)]);
  }
  // kTable is the default and no option sets it, so here it means that neither --csv nor --json
  // was given.
  if (o.command == Command::kExport && o.format == TextFormat::kTable) {
    return Wrong(Reason::kExportNeedsFormat);
  }
  if (o.command == Command::kChart && o.png.empty() && o.svg.empty()) {
    return Wrong(Reason::kChartNeedsFile);
  }
  if (o.png.empty() && given.Has(Option::kPng)) return Wrong(Reason::kNeedsFileName, "--png");
  if (o.svg.empty() && given.Has(Option::kSvg)) return Wrong(Reason::kNeedsFileName, "--svg");
  // TakeCommand counts the operands but does not look into them, so an empty word given as the
  // output file is caught here.
  if (o.file.empty() && (o.command == Command::kHtml || o.command == Command::kBulletin)) {
    return Wrong(Reason::kNeedsOutputFile, command);
  }
  return {};
}

}  // namespace

// The order decides: a count from --days comes first, and one end of a range is enough to lift the
// command's default. With --from alone the result is kMostDays, not 90.
long DefaultDays(const ReportOptions& options) {
  if (options.days > 0) return options.days;
  if (options.from != kBeforeEveryDay || options.to != kAfterEveryDay) return kMostDays;
  if (options.command != ReportCommand::kBulletin) return 90;
  // With --records the bulletin keeps one day fewer.
  return options.records ? kBulletinDays - 1 : kBulletinDays;
}

std::string ReportUsageText(const ReportUsage& u) {
  // Has no default, so a compiler can warn when a new reason lacks its text. Words taken as typed
  // are quoted, while option and command names that matched a table, and dates already parsed, are
  // written plain.
  switch (u.reason) {
    case Reason::kNone:
      break;
    case Reason::kUnknownOption:
      return "unknown option " + Quoted(u.word);
    case Reason::kGivenTwice:
      return u.word + " given twice";
    case Reason::kNeedsValue:
      return "option " + Quoted(u.word) + " needs a value";
    case Reason::kBadBy:
      return "--by takes day, week, month, year or node, not " + Quoted(u.word);
    case Reason::kBadTop:
      return "--top takes 1 to " + std::to_string(kMostTop) + ", not " + Quoted(u.word);
    case Reason::kBadNode:
      return "--node takes 0 to " + std::to_string(kMostNode) + ", not " + Quoted(u.word);
    case Reason::kBadDate:
      return u.word + " takes a date as YYYY-MM-DD, not " + Quoted(u.other);
    case Reason::kBadDays:
      return "--days takes 1 to " + std::to_string(kMostDays) + ", not " + Quoted(u.word);
    case Reason::kBadWhat:
      return "--what takes a list of calls, messages, downloads, uploads, not " + Quoted(u.word);
    case Reason::kNoCommand:
      return "no command given";
    case Reason::kUnknownCommand:
      return "unknown command " + Quoted(u.word);
    case Reason::kNeedsOutputFile:
      return "'" + u.word + "' needs an output file";
    case Reason::kExtraOperand:
      return u.word + " takes no " + Quoted(u.other);
    case Reason::kNotTaken:
      return u.word + " does not take " + u.other;
    case Reason::kTogether:
      return u.word + " and " + u.other + " together: give one";
    case Reason::kFromAfterTo:
      return "--from " + u.word + " is after --to " + u.other;
    case Reason::kExportNeedsFormat:
      return "export needs --csv or --json";
    case Reason::kChartNeedsFile:
      return "chart needs --png FILE or --svg FILE";
    case Reason::kNeedsFileName:
      return u.word + " needs a file name";
  }
  return "";
}

Result<ReportOptions, ReportUsage> ParseReportOptions(const std::vector<std::string>& args) {
  ReportOptions o;
  // Returns with the command still kNone and the other options at their defaults, so the caller
  // must look at `help` and `version` first.
  if (HelpOrVersion(args, &o)) return o;
  Given given;
  ReportUsage usage = ReadWords(args, &o, &given);
  if (usage.ok()) usage = TakeCommand(given, &o);
  if (usage.ok()) usage = CheckTogether(given, o);
  // A half-filled `o` is dropped here; the caller gets either complete options or the reason,
  // never both.
  if (!usage.ok()) return usage;
  return o;
}

}  // namespace quorvelt
