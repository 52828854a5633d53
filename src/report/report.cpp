#include "report/report.h"

#include <cstdlib>
#include <deque>
#include <memory>

#include "base/version.h"
#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "report/activity_bulletin.h"
#include "report/chart.h"
#include "report/formats.h"
#include "report/html_page.h"
#include "report/rollup.h"
#include "report/series.h"
#include "run/config_file.h"
#include "settings/run_settings.h"

namespace quorvelt {

namespace {

constexpr const char* kUsage =
    "usage: quorvelt-report [--history FILE] [--config FILE] COMMAND [OPTIONS]\n"
    "Tells what the Quorvelt history holds: each day's activity (the running totals less\n"
    "those of the node's day before), rolled up, charted and exported.\n"
    "\n"
    "  summary [--by day|week|month|year] [--node N | --all-nodes]\n"
    "          [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--csv | --json]\n"
    "  export --csv | --json\n"
    "  chart --png FILE | --svg FILE [--days N] [--node N]\n"
    "        [--what calls,messages,downloads,uploads]\n"
    "  html FILE [--days N]\n"
    "  bulletin FILE [--days N]\n"
    "\n"
    "The history is Quorvelt.Dat in the current directory (any letter case) unless\n"
    "--history names another; the title and colours come from Quorvelt.cfg when it is\n"
    "there. Exit status: 0 done, 1 failed, 2 bad usage.\n";

constexpr size_t kFlushAt = 64 * 1024;

struct Options {
  std::string history = "Quorvelt.Dat";
  std::string config = "Quorvelt.cfg";
  std::string command;
  std::string file;  // html, bulletin
  std::string png, svg;
  Period by = Period::kMonth;
  int node = 0;
  bool all_nodes = false;
  int64_t from = INT64_MIN, to = INT64_MAX;
  TextFormat format = TextFormat::kTable;
  bool csv = false, json = false;
  long days = -1;
  ChartCounters what = {true, true, true, true};
};

bool ParseDate(const std::string& text, int64_t* serial) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  ReportDay day = ReportDayFromCivil(y, m, d);
  if (ReportDayFromSerial(day.serial).day != d) return false;  // 31 April and the like
  *serial = day.serial;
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
  const char* names[4] = {"calls", "messages", "downloads", "uploads"};
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string name = text.substr(start, comma - start);
    bool known = false;
    for (int i = 0; i < 4; ++i) {
      if (name == names[i]) (*what)[i] = known = true;
    }
    if (!known) return false;
    start = comma + 1;
  }
  return true;
}

// The reason a command line is wrong, empty when it is right.
std::string Parse(const std::vector<std::string>& args, Options* o, bool* help, bool* version) {
  size_t i = 0;
  auto value = [&](const std::string& option, std::string* into) -> std::string {
    if (i + 1 >= args.size()) return "option '" + option + "' needs a value";
    *into = args[++i];
    return "";
  };
  std::string problem;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      *help = true;
      return "";
    }
    if (a == "--version") {
      *version = true;
      return "";
    }
    if (a == "--history" || a == "--config") {
      if (!(problem = value(a, a == "--history" ? &o->history : &o->config)).empty())
        return problem;
    } else if (o->command.empty() && !a.empty() && a[0] != '-') {
      o->command = a;
      if (a != "summary" && a != "export" && a != "chart" && a != "html" && a != "bulletin") {
        return "unknown command '" + a + "'";
      }
      if ((a == "html" || a == "bulletin")) {
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-') {
          return "'" + a + "' needs an output file";
        }
        o->file = args[++i];
      }
    } else if (a == "--by") {
      std::string by;
      if (!(problem = value(a, &by)).empty()) return problem;
      if (by == "day")
        o->by = Period::kDay;
      else if (by == "week")
        o->by = Period::kWeek;
      else if (by == "month")
        o->by = Period::kMonth;
      else if (by == "year")
        o->by = Period::kYear;
      else
        return "--by takes day, week, month or year, not '" + by + "'";
    } else if (a == "--node") {
      std::string n;
      long v = 0;
      if (!(problem = value(a, &n)).empty()) return problem;
      if (!ParseCount(n, 0, 65535, &v)) return "--node takes 0 to 65535, not '" + n + "'";
      o->node = static_cast<int>(v);
    } else if (a == "--all-nodes") {
      o->all_nodes = true;
    } else if (a == "--from" || a == "--to") {
      std::string d;
      if (!(problem = value(a, &d)).empty()) return problem;
      if (!ParseDate(d, a == "--from" ? &o->from : &o->to)) {
        return a + " takes a date as YYYY-MM-DD, not '" + d + "'";
      }
    } else if (a == "--csv") {
      o->csv = true;
    } else if (a == "--json") {
      o->json = true;
    } else if (a == "--png" || a == "--svg") {
      if (!(problem = value(a, a == "--png" ? &o->png : &o->svg)).empty()) return problem;
    } else if (a == "--days") {
      std::string n;
      if (!(problem = value(a, &n)).empty()) return problem;
      if (!ParseCount(n, 1, 100000, &o->days)) return "--days takes 1 to 100000, not '" + n + "'";
    } else if (a == "--what") {
      std::string w;
      if (!(problem = value(a, &w)).empty()) return problem;
      if (!ParseWhat(w, &o->what)) return "--what takes calls, messages, downloads, uploads";
    } else {
      return "unknown option '" + a + "'";
    }
  }
  if (o->command.empty()) return "no command given";
  if (o->csv && o->json) return "--csv and --json together";
  o->format = o->csv ? TextFormat::kCsv : o->json ? TextFormat::kJson : TextFormat::kTable;
  if (o->command == "export" && !o->csv && !o->json) return "export needs --csv or --json";
  if (o->command == "chart" && o->png.empty() == o->svg.empty()) {
    return "chart needs one of --png FILE and --svg FILE";
  }
  if (o->all_nodes && o->command != "summary") return "--all-nodes is for summary";
  return "";
}

// The board's look, from the configuration when it is there.
BulletinLook LookOf(DosFiles& files, const std::string& config) {
  BulletinLook look;
  if (!files.DosExists(config)) return look;
  int16_t handle = files.DosOpen(config, Access::Read, Sharing::DenyNone);
  if (files.DosFailed()) return look;
  RunSettings settings;
  std::string buffer(kLineBufferSize, ' ');
  ReadConfiguration(files, handle, buffer, settings);
  files.DosClose(handle);
  look.title = settings.HeadingTitle;
  if (!settings.FrameColor.empty()) look.frame_colour = settings.FrameColor;
  if (!settings.TitleColor.empty()) look.title_colour = settings.TitleColor;
  if (!settings.RowColor.empty()) look.row_colour = settings.RowColor;
  return look;
}

// Replaces `name` whole with `bytes`: a temporary beside it, then a rename.
std::string Publish(Host& host, const std::string& name, const std::string& bytes) {
  HostError error = HostError::kNone;
  std::unique_ptr<HostReplacement> replacement = host.BeginReplace(name, &error);
  if (replacement != nullptr) {
    error = replacement->Write(bytes);
    if (error == HostError::kNone) error = replacement->Commit(-1);
  }
  if (error == HostError::kNone) return "";
  return std::string(DosErrorText(DosFiles::NumberOf(error)));
}

class Report {
 public:
  Report(Options o, Host& host, ReportOutput& out, ReportOutput& err)
      : o_(std::move(o)), host_(host), files_(host), out_(out), err_(err) {}

  int Run() {
    if (o_.command == "export") return Export();
    if (o_.command == "summary") return Summary();
    return Pictures();
  }

 private:
  int Fail(const std::string& name, const std::string& reason) {
    (void)err_.Write("quorvelt-report: " + name + ": " + reason + "\n");
    return kReportFailed;
  }
  int ReadFailure(int16_t number) { return Fail(o_.history, std::string(DosErrorText(number))); }
  bool Emit(std::string& text, bool last) {
    if (text.size() < kFlushAt && !last) return true;
    bool ok = out_.Write(text);
    text.clear();
    return ok;
  }

  int Export() {
    std::string text;
    bool first = true, ok = true;
    if (o_.format == TextFormat::kCsv) text = std::string(kExportCsvHeader) + "\r\n";
    if (o_.format == TextFormat::kJson) text = "[";
    SeriesReducer reducer([&](const NodeDay& day) {
      if (o_.format == TextFormat::kCsv) {
        AppendExportCsv(text, day);
      } else {
        AppendExportJson(text, day, first);
      }
      first = false;
      ok = Emit(text, false) && ok;
    });
    if (int16_t number = ReadHistorySeries(files_, o_.history, reducer)) return ReadFailure(number);
    if (o_.format == TextFormat::kJson) text += first ? "]\n" : "\n]\n";
    ok = Emit(text, true) && ok;
    return ok ? kReportOk : Fail("standard output", "cannot write");
  }

  int Summary() {
    Rollup rollup(o_.by, o_.node, o_.all_nodes, o_.from, o_.to);
    SeriesReducer reducer([&](const NodeDay& day) { rollup.Add(day); });
    if (!o_.all_nodes) reducer.FollowOnly(o_.node);
    if (int16_t number = ReadHistorySeries(files_, o_.history, reducer)) return ReadFailure(number);
    std::string text;
    AppendSummary(text, rollup.Periods(), o_.by, o_.all_nodes, o_.format, reducer.Skips());
    return out_.Write(text) ? kReportOk : Fail("standard output", "cannot write");
  }

  // chart, html and bulletin: the node's last days and, for html, the tables.
  int Pictures() {
    const size_t keep = static_cast<size_t>(o_.days > 0                ? o_.days
                                            : o_.command == "bulletin" ? 30
                                                                       : 90);
    std::deque<NodeDay> last;
    Rollup months(Period::kMonth, o_.node, false, INT64_MIN, INT64_MAX);
    Rollup weeks(Period::kWeek, o_.node, false, INT64_MIN, INT64_MAX);
    SeriesReducer reducer([&](const NodeDay& day) {
      if (day.node != o_.node) return;
      last.push_back(day);
      if (last.size() > keep) last.pop_front();
      if (o_.command == "html") {
        months.Add(day);
        weeks.Add(day);
      }
    });
    reducer.FollowOnly(o_.node);
    if (int16_t number = ReadHistorySeries(files_, o_.history, reducer)) return ReadFailure(number);
    const std::vector<NodeDay> days(last.begin(), last.end());
    std::string bytes, error;
    if (o_.command == "bulletin") {
      const std::string target = o_.file;
      std::string problem =
          Publish(host_, target, ActivityBulletin(last, LookOf(files_, o_.config)));
      return problem.empty() ? kReportOk : Fail(target, problem);
    }
    const bool svg = o_.command == "html" || !o_.svg.empty();
    if (!DrawChart(days, o_.what, svg ? ChartFormat::kSvg : ChartFormat::kPng, &bytes, &error)) {
      return Fail(o_.command == "html" ? o_.file : svg ? o_.svg : o_.png, error);
    }
    std::string target = o_.command == "html" ? o_.file : svg ? o_.svg : o_.png;
    if (o_.command == "html") {
      std::vector<PeriodSummary> recent_weeks = weeks.Periods();
      if (recent_weeks.size() > 12)
        recent_weeks.erase(recent_weeks.begin(), recent_weeks.end() - 12);
      bytes = HtmlPage(LookOf(files_, o_.config).title,
                       {{"Months", Period::kMonth, months.Periods()},
                        {"The last twelve weeks", Period::kWeek, recent_weeks}},
                       bytes);
    }
    std::string problem = Publish(host_, target, bytes);
    return problem.empty() ? kReportOk : Fail(target, problem);
  }

  Options o_;
  Host& host_;
  DosFiles files_;
  ReportOutput& out_;
  ReportOutput& err_;
};

}  // namespace

int RunReport(const std::vector<std::string>& arguments, Host& host, ReportOutput& out,
              ReportOutput& err) {
  Options options;
  bool help = false, version = false;
  std::string problem = Parse(arguments, &options, &help, &version);
  if (help) return out.Write(kUsage) ? kReportOk : kReportFailed;
  if (version) {
    return out.Write("quorvelt-report " + std::string(kVersion) + "\n") ? kReportOk : kReportFailed;
  }
  if (!problem.empty()) {
    (void)err.Write("quorvelt-report: " + problem + "\n" + kUsage);
    return kReportUsage;
  }
  return Report(std::move(options), host, out, err).Run();
}

}  // namespace quorvelt
