#include "report/report_options.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>

#include "report/activity_bulletin.h"

namespace quorvelt {

namespace {

using Command = ReportCommand;

struct CommandName {
  const char* name;
  Command command;
};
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

// Each option and the commands that use it; an option is refused by the others.
struct OptionUse {
  const char* name;
  bool takes_value;
  std::initializer_list<Command> commands;
};
const OptionUse kOptions[] = {
    {"--history",
     true,
     {Command::kSummary, Command::kExport, Command::kChart, Command::kHtml, Command::kBulletin}},
    {"--config", true, {Command::kHtml, Command::kBulletin}},
    {"--by", true, {Command::kSummary, Command::kChart, Command::kHtml}},
    {"--top", true, {Command::kSummary}},
    {"--records", false, {Command::kBulletin}},
    {"--node",
     true,
     {Command::kSummary, Command::kExport, Command::kChart, Command::kHtml, Command::kBulletin}},
    {"--all-nodes", false, {Command::kSummary}},
    {"--from",
     true,
     {Command::kSummary, Command::kExport, Command::kChart, Command::kHtml, Command::kBulletin}},
    {"--to",
     true,
     {Command::kSummary, Command::kExport, Command::kChart, Command::kHtml, Command::kBulletin}},
    {"--csv", false, {Command::kSummary, Command::kExport}},
    {"--json", false, {Command::kSummary, Command::kExport}},
    {"--png", true, {Command::kChart}},
    {"--svg", true, {Command::kChart}},
    {"--days", true, {Command::kChart, Command::kHtml, Command::kBulletin}},
    {"--what", true, {Command::kChart, Command::kHtml}},
};

// A word of the command line as a message quotes it: on one line, control
// characters written as \xNN.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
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

const OptionUse* Find(const std::string& name) {
  for (const OptionUse& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

bool ParseDate(const std::string& text, DayNumber* day_number) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) {
    return false;
  }
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  CivilDay day = CivilDayOf(y, m, d);
  if (CivilDayOfNumber(day.number).day != d) return false;  // 31 April and the like
  *day_number = day.number;
  return true;
}

bool ParseCount(const std::string& text, long low, long high, long* value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

bool ParseWhat(const std::string& text, ChartCounters* what) {
  *what = {false, false, false, false};
  size_t start = 0;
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

// Takes one option's value into `o`; the reason it is wrong, or empty.
std::string Take(const std::string& option, const std::string& value, ReportOptions* o) {
  if (option == "--history") {
    o->history = value;
  } else if (option == "--config") {
    o->config = value;
  } else if (option == "--by") {
    o->by_given = true;
    if (value == "day") {
      o->by = Period::kDay;
    } else if (value == "week") {
      o->by = Period::kWeek;
    } else if (value == "month") {
      o->by = Period::kMonth;
    } else if (value == "year") {
      o->by = Period::kYear;
    } else if (value == "node") {
      o->by_node = true;
    } else {
      return "--by takes day, week, month, year or node, not " + Quoted(value);
    }
  } else if (option == "--top") {
    long v = 0;
    if (!ParseCount(value, 1, 1000, &v)) return "--top takes 1 to 1000, not " + Quoted(value);
    o->top = static_cast<int>(v);
  } else if (option == "--node") {
    long v = 0;
    if (!ParseCount(value, 0, 65535, &v)) return "--node takes 0 to 65535, not " + Quoted(value);
    o->node = static_cast<int>(v);
    o->node_given = true;
  } else if (option == "--from" || option == "--to") {
    if (!ParseDate(value, option == "--from" ? &o->from : &o->to)) {
      return option + " takes a date as YYYY-MM-DD, not " + Quoted(value);
    }
  } else if (option == "--png") {
    o->png = value;
  } else if (option == "--svg") {
    o->svg = value;
  } else if (option == "--days") {
    if (!ParseCount(value, 1, kMostDays, &o->days)) {
      return "--days takes 1 to " + std::to_string(kMostDays) + ", not " + Quoted(value);
    }
  } else if (option == "--what") {
    if (!ParseWhat(value, &o->what)) {
      return "--what takes a list of calls, messages, downloads, uploads, not " + Quoted(value);
    }
  }
  return "";
}

}  // namespace

long DefaultDays(const ReportOptions& options) {
  if (options.days > 0) return options.days;
  if (options.from != kBeforeEveryDay || options.to != kAfterEveryDay) return kMostDays;
  if (options.command != ReportCommand::kBulletin) return 90;
  return options.records ? kBulletinDays - 1 : kBulletinDays;
}

std::string ParseReportOptions(const std::vector<std::string>& args, ReportOptions* o) {
  // --help and --version win wherever they stand.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      o->help = true;
      return "";
    }
    if (a == "--version") {
      o->version = true;
      return "";
    }
  }
  std::vector<std::string> given;  // options in the order given
  std::vector<std::string> operands;
  std::set<std::string> seen;
  std::map<std::string, std::string> values;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-" is a file (standard output), as are all words after "--".
    if (options_end || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    const OptionUse* use = Find(a);
    if (use == nullptr) return "unknown option " + Quoted(a);
    if (!seen.insert(a).second) return a + " given twice";
    given.push_back(a);
    if (!use->takes_value) {
      if (a == "--all-nodes") o->all_nodes = true;
      if (a == "--records") o->records = true;
      if (a == "--csv") o->format = TextFormat::kCsv;
      if (a == "--json") o->format = TextFormat::kJson;
      continue;
    }
    if (i + 1 >= args.size()) return "option " + Quoted(a) + " needs a value";
    values[a] = args[i + 1];
    std::string problem = Take(a, args[++i], o);
    if (!problem.empty()) return problem;
  }
  if (operands.empty()) return "no command given";
  for (const CommandName& c : kCommands) {
    if (operands[0] == c.name) o->command = c.command;
  }
  if (o->command == Command::kNone) return "unknown command " + Quoted(operands[0]);
  const std::string command = NameOf(o->command);
  const bool takes_file = o->command == Command::kHtml || o->command == Command::kBulletin;
  if (takes_file && operands.size() < 2) return "'" + command + "' needs an output file";
  if (operands.size() > (takes_file ? 2u : 1u)) {
    return command + " takes no " + Quoted(operands[takes_file ? 2 : 1]);
  }
  if (takes_file) o->file = operands[1];
  for (const std::string& option : given) {
    const OptionUse* use = Find(option);
    bool used = false;
    for (Command c : use->commands) used = used || c == o->command;
    if (!used) return command + " does not take " + option;
  }
  auto both = [&](const char* a, const char* b) { return seen.count(a) > 0 && seen.count(b) > 0; };
  if (both("--csv", "--json")) return "--csv and --json together: give one";
  if (both("--png", "--svg")) return "--png and --svg together: give one";
  if (both("--all-nodes", "--node")) return "--all-nodes and --node together: give one";
  if (both("--days", "--from")) return "--days and --from together: give one";
  if (o->by_node && o->command != Command::kSummary) return command + " does not take --by node";
  if (o->by_node && seen.count("--node") > 0) return "--by node and --node together: give one";
  if (o->by_node && o->all_nodes) return "--by node and --all-nodes together: give one";
  if (o->top > 0 && o->format == TextFormat::kCsv) return "--top and --csv together: give one";
  if (o->top > 0 && (o->by_node || o->all_nodes)) {
    return std::string("--top and ") + (o->by_node ? "--by node" : "--all-nodes") +
           " together: give one";
  }
  if (o->from > o->to) return "--from " + values["--from"] + " is after --to " + values["--to"];
  if (o->command == Command::kExport && o->format == TextFormat::kTable) {
    return "export needs --csv or --json";
  }
  if (o->command == Command::kChart && o->png.empty() && o->svg.empty()) {
    return "chart needs --png FILE or --svg FILE";
  }
  if (o->png == "" && seen.count("--png") > 0) return "--png needs a file name";
  if (o->svg == "" && seen.count("--svg") > 0) return "--svg needs a file name";
  if (takes_file && o->file.empty()) return "'" + command + "' needs an output file";
  return "";
}

}  // namespace quorvelt
