#include "report/report.h"

#include <cstdlib>
#include <deque>
#include <memory>

#include "base/version.h"
#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/output_file.h"
#include "report/activity_bulletin.h"
#include "report/batch_writer.h"
#include "report/cairo_calls.h"
#include "report/chart.h"
#include "report/figures.h"
#include "report/figures_text.h"
#include "report/formats.h"
#include "report/html_page.h"
#include "report/report_options.h"
#include "report/rollup.h"
#include "report/series.h"
#include "settings/board_files.h"
#include "settings/config_file.h"
#include "settings/run_settings.h"

namespace quorvelt {

namespace {

constexpr const char* kUsage =
    "usage: quorvelt-report [--history FILE] COMMAND [OPTIONS]\n"
    "Tells what the Quorvelt history holds: each day's activity (the running totals less\n"
    "those of the node's day before), rolled up, charted and exported.\n"
    "\n"
    "  summary [--by day|week|month|year|node] [--node N | --all-nodes] [--top N]\n"
    "          [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--csv | --json]\n"
    "  export --csv | --json [--node N] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "  chart --png FILE | --svg FILE [--node N] [--days N | --from YYYY-MM-DD]\n"
    "        [--to YYYY-MM-DD] [--by day|week|month|year]\n"
    "        [--what calls,messages,downloads,uploads]\n"
    "  html FILE [--config FILE] [--node N] [--days N | --from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "        [--by day|week|month|year] [--what calls,messages,downloads,uploads]\n"
    "  bulletin FILE [--config FILE] [--node N] [--days N | --from YYYY-MM-DD]\n"
    "        [--to YYYY-MM-DD] [--records]\n"
    "\n"
    "Options come in any order; a FILE of - is standard output. The history is\n"
    "Quorvelt.Dat in the current directory (any letter case) unless --history names\n"
    "another; the title and colours of html and bulletin come from Quorvelt.cfg when it\n"
    "is there, or from --config.\n"
    "Exit status: 0 done, 1 failed or nothing to tell, 2 bad usage.\n";

constexpr size_t kFlushAt = 64 * 1024;

// The board's look, from the configuration: the one --config names, or
// Quorvelt.cfg where it is there (without it, the look as it is made). One
// that is there but cannot be opened is a failure: a page or a bulletin
// under the look as it is made would not say the board's was missed.
Result<BulletinLook> LookOf(DosFiles& files, const std::string& config, bool named) {
  BulletinLook look;
  const Result<bool> there = files.DosExists(config);
  if (!there.ok()) return there.status();
  if (!*there && !named) return look;
  Result<DosHandle> handle = files.DosOpen(config, Access::Read, Sharing::DenyNone);
  if (!handle.ok()) return handle.status();
  RunSettings settings;
  std::string buffer(kLineBufferSize, ' ');
  (void)ReadConfiguration(files, *handle, buffer, settings);
  look.title = settings.HeadingTitle;
  if (!settings.FrameColor.empty()) look.frame_colour = settings.FrameColor;
  if (!settings.TitleColor.empty()) look.title_colour = settings.TitleColor;
  if (!settings.RowColor.empty()) look.row_colour = settings.RowColor;
  return look;
}

std::string DateRange(DayNumber from, DayNumber to) {
  std::string text;
  if (from != kBeforeEveryDay) text += " from " + IsoDate(CivilDayOfNumber(from));
  if (to != kAfterEveryDay) text += " to " + IsoDate(CivilDayOfNumber(to));
  return text;
}

// A node's latest days, at most as many as asked, in a ring: a deque would
// take a block of memory and give one back every few days.
class LastDays {
 public:
  void Add(const NodeDay& day, size_t keep) {
    if (keep == 0) return;
    if (ring_.size() < keep) {
      ring_.push_back(day);
      return;
    }
    ring_[next_] = day;  // over the oldest
    next_ = next_ + 1 == keep ? 0 : next_ + 1;
  }
  bool empty() const { return ring_.empty(); }
  const NodeDay& Latest() const { return ring_[next_ == 0 ? ring_.size() - 1 : next_ - 1]; }
  // Oldest first.
  template <typename Days>
  Days InOrder() const {
    Days days(ring_.begin() + static_cast<ptrdiff_t>(next_), ring_.end());
    days.insert(days.end(), ring_.begin(), ring_.begin() + static_cast<ptrdiff_t>(next_));
    return days;
  }

 private:
  std::vector<NodeDay> ring_;
  size_t next_ = 0;  // the oldest, once the ring is full
};

class Report {
 public:
  Report(ReportOptions o, Host& host, SharedLibraries& libraries, TextOutput& out, TextOutput& err,
         Clock* clock)
      : o_(std::move(o)),
        host_(host),
        libraries_(libraries),
        files_(host),
        out_(out),
        err_(err),
        clock_(clock) {}

  int Run() {
    // A FIFO or a device holds no history: said as the rest of the toolbox
    // says it, rather than read as a history with no entries.
    if (HostFileInfo info; host_.Info(o_.history, &info) == HostError::kNone && info.exists &&
                           !info.regular && !info.is_directory) {
      return Fail(o_.history, "not a regular file");
    }
    switch (o_.command) {
      case ReportCommand::kExport:
        return Export();
      case ReportCommand::kSummary:
        return Summary();
      case ReportCommand::kChart:
      case ReportCommand::kHtml:
      case ReportCommand::kBulletin:
        return Pictures();
      case ReportCommand::kNone:
        break;
    }
    return kReportUsage;  // the command line names a command before a run
  }

 private:
  int Fail(const std::string& name, const std::string& reason) {
    (void)err_.Write("quorvelt-report: " + name + ": " + reason + "\n");
    return kReportFailed;
  }
  int ReadFailure(Status failure) {
    // As the main program says it, not as the DOS table would ("Disk is full").
    if (failure.number() == kHistoryTooLarge) return Fail(o_.history, "history too large");
    return Fail(o_.history, std::string(DosErrorText(failure.number())));
  }
  // Nothing to tell: said so, and nothing written.
  int NoEntries(bool every_node) {
    const std::string whose = every_node ? "" : " for node " + std::to_string(o_.node);
    (void)err_.Write("quorvelt-report: no entries" + whose + " in " + o_.history +
                     DateRange(o_.from, o_.to) + "\n");
    return kReportFailed;
  }
  bool InRange(const NodeDay& day) const {
    return day.day.number >= o_.from && day.day.number <= o_.to;
  }
  bool Emit(std::string& text, bool last) {
    if (text.size() < kFlushAt && !last) return true;
    written_ = out_.Write(text);
    text.clear();
    return written_.ok();
  }
  // Standard output failed: its reason, or quietly when its reader went away.
  int Unwritten() {
    if (ReaderGone(written_)) return kStatusBrokenPipe;
    return Fail("standard output", OutputFailureText(written_, true));
  }
  // Writes an output file by the rules every output of the companions
  // follows; "-" is standard output.
  int Publish(const std::string& name, std::string_view bytes) {
    if (name == OutputFile::kStandardOutput) {
      written_ = out_.Write(bytes);
      return written_.ok() ? kReportOk : Unwritten();
    }
    std::vector<std::string> never = BoardFiles(files_, o_.config, name);
    never.push_back(o_.history);
    const Status result = WriteOutput(host_, name, bytes, never);
    return result.ok() ? kReportOk : Fail(name, OutputFailureText(result, false));
  }

  // Reads the history into `tally`, which hands the node's own days to
  // `on_night` as a reducer following the node alone would, night by night.
  Status ReadTallied(const SeriesReducer::NightSink& on_night, NodeTally& tally) {
    tally.Follow(o_.node, on_night);
    return ReadHistoryBlocks(
        files_, o_.history,
        [&tally](const char* records, int32_t count) { tally.AddRecords(records, count); },
        [&tally](bool) { tally.Finish(); });
  }

  int Export() {
    const bool csv = o_.format == TextFormat::kCsv;
    BatchWriter<NodeDay> writer(
        csv ? std::string(kExportCsvHeader) + "\r\n" : "[",
        [csv](std::string& out, std::span<const NodeDay> days, int64_t row) {
          if (csv) return AppendExportCsvRows(out, days);
          AppendExportJsonRows(out, days, row);
        },
        out_, [this] { return files_.UsableCpus(); });
    SeriesReducer reducer(SeriesReducer::NightSink([&](std::span<const NodeDay> days) {
      // A night is all in the range or all out of it: its nodes' days go on
      // at once, or the one node's.
      if (days.empty() || !InRange(days.front())) return;
      if (o_.node_given) {
        const NodeDay* day = NodeDayOf(days, o_.node);
        if (day != nullptr) (void)writer.Add(*day);
        return;
      }
      (void)writer.AddAll(days);  // a failed write ends the export's writing
    }));
    if (o_.node_given) reducer.FollowOnly(o_.node);
    if (Status read = ReadHistorySeries(files_, o_.history, reducer); !read.ok()) {
      return ReadFailure(read);
    }
    const bool ok = writer.Finish(csv ? "" : "\n]\n");
    written_ = writer.Written();
    if (!ok) return Unwritten();
    if (writer.Rows() == 0) return NoEntries(!o_.node_given);
    return kReportOk;
  }

  FigureRequest Request() const {
    FigureRequest request;
    request.node = o_.node;
    request.range = {o_.from, o_.to};
    request.top = o_.top;
    request.trend_period = o_.by == Period::kDay ? Period::kWeek : o_.by;
    return request;
  }

  int Summary() {
    if (o_.by_node) return NodesSide();
    std::string head;
    (void)SummaryWriter(head, o_.by, o_.all_nodes, o_.format);
    bool ok = true;
    if (o_.by == Period::kDay) {
      // By day, each day is its own period: the nights' days go to the rows
      // as the reducer hands them on, each row made from its day where it
      // is formatted, with no period made and copied on the way.
      BatchWriter<NodeDay> text(
          std::move(head),
          [this](std::string& out, std::span<const NodeDay> days, int64_t row) {
            SummaryWriter(out, o_.by, o_.all_nodes, o_.format, row).AddDays(days);
          },
          out_, [this] { return files_.UsableCpus(); });
      DayRows rows{text, ok, o_};
      return SummaryRows(text, rows, ok);
    }
    BatchWriter<PeriodSummary> text(
        std::move(head),
        [this](std::string& out, std::span<const PeriodSummary> periods, int64_t row) {
          SummaryWriter(out, o_.by, o_.all_nodes, o_.format, row).Add(periods);
        },
        out_, [this] { return files_.UsableCpus(); });
    // A period's rows go on at once, every node's.
    Rollup rollup(o_.by, o_.node, o_.all_nodes, o_.from, o_.to,
                  Rollup::PeriodsSink([&](std::span<const PeriodSummary> periods) {
                    ok = ok && text.AddAll(periods);
                  }));
    return SummaryRows(text, rollup, ok);
  }

  // The by-day summary's rows: the days of a night in the range, every
  // node's or the one's, as a by-day roll-up would hand them on.
  struct DayRows {
    BatchWriter<NodeDay>& text;
    bool& ok;
    const ReportOptions& o;
    void AddNight(std::span<const NodeDay> days) {
      // A night's days share its day: all in the range or all out of it.
      if (days.empty() || days.front().day.number < o.from || days.front().day.number > o.to)
        return;
      if (!o.all_nodes) {
        const NodeDay* day = NodeDayOf(days, o.node);
        if (day != nullptr) ok = ok && text.Add(*day);
        return;
      }
      ok = ok && text.AddAll(days);
    }
    void Finish() {}
  };

  // The summary's rows from `rows` (a roll-up, or the days themselves),
  // the node's figures beside them, written by `text`; `ok` false once a
  // write has failed.
  template <typename Item, typename Rows>
  int SummaryRows(BatchWriter<Item>& text, Rows& rows, const bool& ok) {
    // The node's figures beside its periods; every node's have the periods alone.
    const bool figures_wanted = !o_.all_nodes && o_.format != TextFormat::kCsv;
    uint8_t sections = kDefaultSections;
    if (o_.top > 0) sections |= static_cast<uint8_t>(FigureSections::kTop);
    Figures figures(Request());
    SeriesReducer reducer(SeriesReducer::NightSink([&](std::span<const NodeDay> days) {
      rows.AddNight(days);
      if (figures_wanted) figures.AddNight(days);
    }));
    if (!o_.all_nodes) reducer.FollowOnly(o_.node);
    if (Status read = ReadHistorySeries(files_, o_.history, reducer); !read.ok()) {
      return ReadFailure(read);
    }
    rows.Finish();
    figures.Finish();
    if (!ok) {
      written_ = text.Written();
      return Unwritten();
    }
    if (text.Rows() == 0) return NoEntries(o_.all_nodes);
    std::string more, tail;
    if (figures_wanted && o_.format == TextFormat::kJson)
      AppendFiguresJson(more, figures, sections);
    SummaryWriter(tail, o_.by, o_.all_nodes, o_.format, text.Rows()).Finish(reducer.Skips(), more);
    if (figures_wanted && o_.format == TextFormat::kTable) {
      AppendFiguresText(tail, figures, sections);
    }
    const bool finished = text.Finish(tail);
    written_ = text.Written();
    return finished ? kReportOk : Unwritten();
  }

  // summary --by node: every node of the range side by side.
  int NodesSide() {
    FigureRequest request = Request();
    request.nodes_only = true;
    request.nodes_apart = true;
    Figures figures(request);
    NodeTally tally(request.range);
    if (Status read =
            ReadTallied([&](std::span<const NodeDay> days) { figures.AddNight(days); }, tally);
        !read.ok()) {
      return ReadFailure(read);
    }
    figures.Finish();
    figures.TakeNodes(std::move(tally).TakeTable());
    if (figures.Nodes().Rows().empty()) return NoEntries(true);
    std::string text;
    const uint8_t nodes = static_cast<uint8_t>(FigureSections::kNodes);
    if (o_.format == TextFormat::kCsv) {
      AppendNodesCsv(text, figures);
    } else if (o_.format == TextFormat::kJson) {
      text = "{";
      AppendFiguresJson(text, figures, nodes);
      text += "}\n";
    } else {
      AppendFiguresText(text, figures, nodes);
      text.erase(0, 1);  // no blank line before the only section
    }
    return Emit(text, true) ? kReportOk : Unwritten();
  }

  // What the chart, the page and the bulletin show, gathered in one pass.
  struct Gathered {
    LastDays last;  // the node's last days in the range
    std::vector<PeriodSummary> months;
    std::deque<PeriodSummary> weeks;  // the last twelve
    PeriodSummary this_week, this_month;
    DayNumber as_of = kBeforeEveryDay;  // the node's last day in the history
  };

  // chart, html and bulletin: the node's last days and, for html, the tables.
  int Pictures() {
    // Before the history: a configuration that cannot be read is said at once.
    Result<BulletinLook> look = LookOf(files_, o_.config, o_.config_given);
    if (!look.ok()) return Fail(o_.config, std::string(DosErrorText(look.status().number())));
    look_ = std::move(look).value();
    const bool bulletin = o_.command == ReportCommand::kBulletin;
    // The page's figures: the node's over the range, every node's side by side.
    FigureRequest request = Request();
    // Neither the page nor the bulletin lists the busiest days: none are kept.
    request.top = 0;
    request.trend_period = Period::kMonth;
    // The bulletin's records and milestones: the whole history up to its day.
    if (bulletin) request.range.from = kBeforeEveryDay;
    const bool html = o_.command == ReportCommand::kHtml;
    Gathered g;
    // The weeks and months shown: the range's, or for the bulletin the
    // whole history's, up to its end.
    const Rollup::Sink on_month = [&g, html](const PeriodSummary& p) {
      if (html) g.months.push_back(p);
      g.this_month = p;
    };
    const Rollup::Sink on_week = [&g](const PeriodSummary& p) {
      g.weeks.push_back(p);
      if (g.weeks.size() > 12) g.weeks.pop_front();
      g.this_week = p;
    };
    // Where they start with the history, they are the figures' own.
    const bool figures_fed = html || (bulletin && o_.records);
    const bool shared = figures_fed && (bulletin || o_.from == kBeforeEveryDay);
    if (shared) {
      request.whole_weeks = on_week;
      request.whole_months = on_month;
    }
    // The page's nodes side by side, from the records: its figures need no
    // other node's days.
    request.nodes_apart = html;
    Figures figures(request);
    if (int status = Gather(figures, g, figures_fed, shared ? nullptr : &on_week,
                            shared ? nullptr : &on_month);
        status != kReportOk) {
      return status;
    }
    if (g.last.empty()) return NoEntries(false);
    if (bulletin) return Bulletin(g, figures);
    if (o_.command == ReportCommand::kHtml) return Page(g, figures);
    return Chart(g);
  }

  // `on_week` and `on_month` are given when the figures do not roll the
  // weeks and months up already.
  int Gather(Figures& figures, Gathered& g, bool figures_fed, const Rollup::Sink* on_week,
             const Rollup::Sink* on_month) {
    const size_t keep = static_cast<size_t>(DefaultDays(o_));
    const bool html = o_.command == ReportCommand::kHtml;
    const bool bulletin = o_.command == ReportCommand::kBulletin;
    // The bulletin's week and month: from the whole history, as of its last day.
    const DayNumber figures_from = bulletin ? kBeforeEveryDay : o_.from;
    const bool own_periods = (html || bulletin) && on_week != nullptr && on_month != nullptr;
    Rollup month_rollup(Period::kMonth, o_.node, false, figures_from, o_.to,
                        own_periods ? *on_month : Rollup::Sink());
    Rollup week_rollup(Period::kWeek, o_.node, false, figures_from, o_.to,
                       own_periods ? *on_week : Rollup::Sink());
    const SeriesReducer::NightSink on_night([&](std::span<const NodeDay> days) {
      if (figures_fed) figures.AddNight(days);
      const NodeDay* found = NodeDayOf(days, o_.node);
      if (found == nullptr) return;
      const NodeDay& day = *found;
      g.as_of = std::max(g.as_of, day.day.number);
      if (own_periods) {
        month_rollup.Add(day);
        week_rollup.Add(day);
      }
      if (!InRange(day)) return;
      g.last.Add(day, keep);
    });
    // The page's nodes side by side from the records, its node's days with
    // them; the others follow the node alone.
    NodeTally nodes(figures.Request().range);
    SeriesReducer reducer(on_night);
    reducer.FollowOnly(o_.node);
    if (Status read =
            html ? ReadTallied(on_night, nodes) : ReadHistorySeries(files_, o_.history, reducer);
        !read.ok()) {
      return ReadFailure(read);
    }
    if (own_periods) {
      month_rollup.Finish();
      week_rollup.Finish();
    }
    figures.Finish();
    if (html) figures.TakeNodes(std::move(nodes).TakeTable());
    return kReportOk;
  }

  int Bulletin(const Gathered& g, const Figures& figures) {
    const BulletinFigures this_period{g.last.Latest().day, g.this_week.activity.calls,
                                      g.this_month.activity.calls, g.this_month.busiest};
    return Publish(o_.file, ActivityBulletin(g.last.InOrder<std::deque<NodeDay>>(), this_period,
                                             look_, o_.records ? &figures : nullptr));
  }

  ChartRequest ChartOf() {
    ChartRequest chart;
    chart.what = o_.what;
    chart.by_given = o_.by_given;
    chart.by = o_.by;
    chart.board = look_.title;
    chart.node = o_.node;
    return chart;
  }

  // The gathered periods are handed to the page, not copied.
  int Page(Gathered& g, const Figures& figures) {
    const auto days = g.last.InOrder<std::vector<NodeDay>>();
    const ChartRequest chart = ChartOf();
    PageFacts facts;
    facts.title = chart.board;
    facts.history = o_.history;
    if (clock_ != nullptr) {
      const CalendarDate today = clock_->Today();
      facts.generated = IsoDate(CivilDayOf(today.year, today.month, today.day));
    }
    facts.first = days.front().day;
    facts.last = days.back().day;
    facts.as_of = g.as_of;
    // Moved in one by one: a list of them would be copied.
    std::vector<HtmlTable> tables;
    tables.reserve(3);
    // The years are the months' sums: the same days, rolled up once.
    tables.push_back({"Years", Period::kYear, YearsOfMonths(g.months)});
    tables.push_back({"Months", Period::kMonth, std::move(g.months)});
    tables.push_back({"The last twelve weeks", Period::kWeek, {g.weeks.begin(), g.weeks.end()}});
    return Publish(o_.file, HtmlPage(facts, tables, figures, PlanChart(days, chart)));
  }

  int Chart(const Gathered& g) {
    const auto days = g.last.InOrder<std::vector<NodeDay>>();
    const bool svg = !o_.svg.empty();
    const std::string target = svg ? o_.svg : o_.png;
    if (svg) return Publish(target, ChartSvg(PlanChart(days, ChartOf())));
    // cairo is loaded here, for the one command that draws with it.
    const Result<LoadedCairo, LibraryFailure> cairo = LoadCairo(libraries_);
    if (!cairo.ok()) return Fail(target, "cannot draw a PNG: " + CairoFailureText(cairo.status()));
    const Result<std::string, ChartFailure> png =
        ChartPng(PlanChart(days, ChartOf()), cairo->calls);
    if (!png.ok()) return Fail(target, ChartFailureText(png.status(), cairo->calls));
    return Publish(target, *png);
  }

  ReportOptions o_;
  Host& host_;
  SharedLibraries& libraries_;
  DosFiles files_;
  TextOutput& out_;
  TextOutput& err_;
  Status written_;
  BulletinLook look_;  // the chart's, the page's and the bulletin's
  Clock* clock_;
};

}  // namespace

int RunReport(const std::vector<std::string>& arguments, Host& host, SharedLibraries& libraries,
              TextOutput& out, TextOutput& err, Clock* clock) {
  Result<ReportOptions, ReportUsage> options = ParseReportOptions(arguments);
  if (!options.ok()) {
    // One line; the usage is for --help.
    (void)err.Write("quorvelt-report: " + ReportUsageText(options.status()) + "\n");
    return kReportUsage;
  }
  if (options->help) return WriteAskedText("quorvelt-report", kUsage, out, err);
  if (options->version) {
    return WriteAskedText("quorvelt-report", "quorvelt-report " + std::string(kVersion) + "\n", out,
                          err);
  }
  return Report(std::move(options).value(), host, libraries, out, err, clock).Run();
}

}  // namespace quorvelt
