/*
 * Builds the whole page in one string. HtmlPage reserves room, writes the head, the sentence of
 * facts and the chart, then passes the same string to AppendFigures and, for each table, to
 * AppendPeriods, so the order of calls is the order on the page. The helpers share only that
 * string and the figures they read, and each closes the elements it opens. A section with nothing
 * to tell writes either nothing or empty cells, so that columns stay under their headings.
 * YearsOfMonths writes no HTML: it folds month summaries into year summaries.
 */
#include "report/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/cp437.h"
#include "report/figures_text.h"
#include "report/grouped.h"
#include "report/palette.h"
#include "report/trends.h"

namespace quorvelt {

namespace {

// A code page 437 text as HTML text.
std::string Escaped(std::string_view cp437) {
  // The cast keeps bytes from 0x80 up at 128 to 255 where char is signed; widened without it, they
  // would turn negative.
  std::string out;
  for (char c : cp437) AppendHtmlCharacter(out, static_cast<uint8_t>(c));
  return out;
}

// What the page holds beside the chart and its rows (the style, the
// headings, the figures' lists), and a little more than a row takes (a
// board's page then stays below the size the allocator maps apart).
constexpr size_t kPageAround = 16 * 1024, kRowBytes = 256;

// The text goes in as it stands, so anything that could hold markup has to be escaped before it
// gets here. An empty text still gives a cell, which holds the column's place.
std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }
std::string Cell(int64_t n) { return Cell(Grouped(n)); }
// The format must take exactly one double. A result longer than 47 characters is cut to fit.
std::string Fixed(double v, const char* format = "%.1f") {
  char text[48];
  std::snprintf(text, sizeof text, format, v);
  return text;
}
// The names are written unescaped, in the order given; each table's row code must write as many
// cells, in the same order.
std::string Head(const std::vector<const char*>& names) {
  std::string out = "<thead><tr>";
  for (const char* n : names) out += std::string("<th scope=\"col\">") + n + "</th>";
  return out + "</tr></thead>\n";
}

// The light colours are the plain rules and the dark ones sit in a media query. The query has to
// come last: its selectors weigh the same as the plain ones, so the later rule wins.
std::string Style() {
  const std::string light_bg = HexColour(kLightScheme.background),
                    dark_bg = HexColour(kDarkScheme.background);
  return "<style>\n"
         ":root{color-scheme:light dark}\n"
         "body{font-family:sans-serif;margin:2em;color:" +
         HexColour(kLightScheme.text) + ";background:" + light_bg +
         ";line-height:1.4}\n"
         "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
         "caption{text-align:left;font-weight:bold;padding:.3em 0}\n"
         "th,td{border:1px solid #999;padding:.25em .6em;text-align:right}\n"
         "th{background:#e3eef2}\n"
         "td:first-child,th[scope=row]{text-align:left}\n"
         ".so-far{font-style:italic}\n"
         "#chart{margin:1em 0}\n"
         "#chart svg{width:960px;max-width:100%;height:auto}\n"
         "figcaption{max-width:960px;font-size:.95em}\n"
         "@media (prefers-color-scheme: dark){body{color:" +
         HexColour(kDarkScheme.text) + ";background:" + dark_bg +
         "}th{background:#2c3a40}th,td{border-color:#777}}\n"
         "</style>\n";
}

// Ten headings, so each row writes ten cells: the name, five counts from the inner loop, the
// average, the busiest day, the resets and the gaps.
void AppendPeriods(std::string& out, const HtmlTable& table, DayNumber as_of) {
  out += "<table>\n<caption>" + Escaped(table.heading) + ", newest first</caption>\n";
  out += Head({"Period", "Calls", "Messages", "Downloads", "Uploads", "Days", "Calls a day",
               "Busiest day", "Resets", "Gaps"});
  out += "<tbody>\n";
  // A period's last day is the day before the next one starts. March is still running while as_of
  // is the 30th, and finished once as_of is the 31st.
  for (auto it = table.periods.rbegin(); it != table.periods.rend(); ++it) {
    const PeriodSummary& p = *it;
    // Still running on the history's last day: said so.
    const bool running = NextPeriodStart(p.start, table.period).number - 1 > as_of;
    // Written straight into the page: a row's cells are not texts of their own.
    out += running ? "<tr class=\"so-far\"><td>" : "<tr><td>";
    out += PeriodName(p.start, table.period);
    out += running ? " (so far)</td>" : "</td>";
    // A braced list needs one type throughout, so the five fields must keep the same integer type
    // for this loop to compile.
    for (int64_t n : {p.activity.calls, p.activity.messages, p.activity.downloads,
                      p.activity.uploads, p.days}) {
      out += "<td>";
      AppendGrouped(out, n);
      out += "</td>";
    }
    out += "<td>";
    out += GroupedTenths(DailyAverage(p.activity.calls, p.days));
    out += "</td><td>";
    if (p.busiest.Known()) out += BusiestText(p.busiest, true);
    out += "</td><td>";
    AppendGrouped(out, p.resets);
    out += "</td><td>";
    AppendGrouped(out, p.gaps);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// Only 1 takes the singular: 0 gives "0 nights".
std::string Nights(int64_t n) { return Grouped(n) + (n == 1 ? " night" : " nights"); }

// The busiest day, week and month of each counter, the whole history's.
void AppendRecords(std::string& out, const Figures& f) {
  out += "<h2>Records</h2>\n<table>\n<caption>Of the whole history</caption>\n";
  out += Head({"Counter", "Busiest day", "Busiest week", "Busiest month"});
  out += "<tbody>\n";
  for (int i = 0; i < kCounterCount; ++i) {
    const CounterRecords& r = f.AllTime().Of(i);
    std::string name = kCounterPlural[i];
    // Plain ASCII arithmetic, so the name must start with a lower-case letter: 'c' is 99 - 97 + 65
    // = 67, 'C'. It works on a copy, and the weekday table shows the same names uncapitalised.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    out += "<tr><th scope=\"row\">" + name + "</th>";
    // Day, week and month are looked up apart, and one not found leaves only its own cell empty.
    out += Cell(r.day.found ? DayText(r.day.day, i) : "");
    out += Cell(r.week.found ? PeriodName(r.week.start, Period::kWeek) + " (" +
                                   PeriodRecordFigure(r.week) + ")"
                             : "");
    out += Cell(r.month.found ? PeriodName(r.month.start, Period::kMonth) + " (" +
                                    PeriodRecordFigure(r.month) + ")"
                              : "");
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// The milestones crossed, when there are any.
void AppendMilestones(std::string& out, const Figures& f) {
  const std::vector<Milestone> crossed = f.Crossed().Crossed();
  if (!crossed.empty()) {
    out += "<h2>Milestones</h2>\n<ul>\n";
    for (const Milestone& m : crossed) out += "<li>" + MilestoneText(m) + "</li>\n";
    out += "</ul>\n";
  }
}

// Each weekday's averages and the busiest of them.
void AppendWeekdays(std::string& out, const Figures& f) {
  out += "<h2>Days of the week</h2>\n";
  const std::string busiest = f.Week().BusiestLine(0);
  if (!busiest.empty()) out += "<p>" + busiest + ".</p>\n";
  out += "<table>\n<caption>On average a day</caption>\n";
  out += Head({"Counter", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"});
  out += "<tbody>\n";
  for (int i = 0; i < kCounterCount; ++i) {
    out += std::string("<tr><th scope=\"row\">") + kCounterPlural[i] + "</th>";
    for (int w = 0; w < 7; ++w) {
      // A weekday with no day covered is left blank, so it can't be mistaken for one that averaged
      // 0.0.
      out += Cell(f.Week().DaysCovered(w) > 0 ? GroupedTenths(f.Week().Average(w, i)) : "");
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// The nights recorded, the runs and the gaps.
void AppendNights(std::string& out, const Figures& f) {
  const ContinuityFigures s = f.Steadiness();
  if (s.any) {
    out += "<h2>Nights recorded</h2>\n<ul>\n";
    // days_since_reset serves both branches: the days from the last reset to the last day, or,
    // with no reset, all the days counted.
    out += s.reset_seen
               ? "<li>Last reset: " + IsoDate(s.last_reset) + ", " + Grouped(s.days_since_reset) +
                     " days before " + IsoDate(s.last) + "</li>\n"
               : "<li>No reset in the history: " + Grouped(s.days_since_reset) +
                     " days counted</li>\n";
    out += "<li>In a row: " + Nights(s.current.nights) + " now, at most " +
           Nights(s.longest.nights) + " (" + IsoDate(s.longest.first) + " to " +
           IsoDate(s.longest.last) + ")</li>\n";
    out += s.longest_gap.nights > 0 ? "<li>Longest gap: " + Nights(s.longest_gap.nights) + " (" +
                                          IsoDate(s.longest_gap.first) + " to " +
                                          IsoDate(s.longest_gap.last) + ")</li>\n"
                                    : "<li>No gap</li>\n";
    // Share is a fraction, so 0.5 is written as 50.0%.
    out += "<li>Recorded: " + Grouped(s.nights_recorded) + " of " + Nights(s.nights) + " (" +
           Fixed(s.Share() * 100.0) + "%)</li>\n</ul>\n";
  }
}

// Each period beside the one before and a year before, newest first.
void AppendTrends(std::string& out, const Figures& f) {
  if (!f.Trend().empty()) {
    const Period p = f.Request().trend_period;
    out +=
        "<h2>Trends</h2>\n<table>\n<caption>Calls a day beside the period before and a year "
        "before, newest first</caption>\n";
    out += Head(
        {"Period", "Calls", "Calls a day", "Period before", "Change", "A year before", "Change"});
    out += "<tbody>\n";
    for (auto it = f.Trend().rbegin(); it != f.Trend().rend(); ++it) {
      const TrendRow& row = *it;
      // Returns two cells in every case, since two calls fill four of the seven columns. With no
      // earlier period both are empty; with one but no percentage to give, the average stands
      // beside an empty cell. The sign is always written: 12.34 becomes "+12.3%".
      auto change = [&](const std::optional<PeriodFigures>& before) {
        if (!before) return Cell("") + Cell("");
        const std::optional<double> c = ChangePercent(row.period, *before, 0);
        return Cell(GroupedTenths(before->PerDay(0))) + Cell(c ? Fixed(*c, "%+.1f%%") : "");
      };
      out += row.period.partial ? "<tr class=\"so-far\">" : "<tr>";
      out += Cell(PeriodName(row.period.start, p) + (row.period.partial ? " (partly)" : ""));
      out += Cell(row.period.activity.calls) + Cell(GroupedTenths(row.period.PerDay(0)));
      out += change(row.previous) + change(row.year_before) + "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
}

// The nodes side by side.
void AppendNodes(std::string& out, const Figures& f) {
  const std::vector<NodeRow> nodes = f.Nodes().Rows();
  if (!nodes.empty()) {
    out += "<h2>Nodes</h2>\n<table>\n<caption>Side by side</caption>\n";
    out += Head({"Node", "Calls", "Share of the board's", "Busiest day"});
    out += "<tbody>\n";
    for (const NodeRow& row : nodes) {
      // A negative share means there is none to show, and its cell stays empty; 0.25 is written as
      // 25.0%.
      const double share = f.Nodes().CallShare(row);
      out += "<tr>" + Cell(row.node == 0 ? "0 (whole board)" : std::to_string(row.node)) +
             Cell(row.activity.calls) + Cell(share < 0 ? "" : Fixed(share * 100.0) + "%") +
             Cell(row.busy ? DayText(row.busiest, 0) : "") + "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
}

void AppendFigures(std::string& out, const Figures& f) {
  // The record day of counter 0, the calls, decides for every section: without it the one sentence
  // replaces them all.
  if (!f.AllTime().Of(0).day.found) {
    // One night, or nights with no change yet: nothing to tell but that.
    out +=
        "<p>No activity yet: a night's activity is what it adds to the night before, and the "
        "history holds no night after the first.</p>\n";
    return;
  }
  // The list's order is the order of the sections. A new section needs this same signature, or the
  // list has no single type and won't compile.
  for (auto append :
       {AppendRecords, AppendMilestones, AppendWeekdays, AppendNights, AppendTrends, AppendNodes}) {
    append(out, f);
  }
}

}  // namespace

// Expects one node's months, oldest first: each is compared only with the last year made, so a
// year that came back later would get a second entry. No months give no years.
std::vector<PeriodSummary> YearsOfMonths(const std::vector<PeriodSummary>& months) {
  std::vector<PeriodSummary> years;
  for (const PeriodSummary& m : months) {
    if (years.empty() || years.back().start.year != m.start.year) {
      // The year starts as a copy of its first month, with only the start moved to the year's own.
      // The continue keeps that month from being added a second time.
      PeriodSummary year = m;
      year.start = PeriodStart(m.start, Period::kYear);
      years.push_back(year);
      continue;
    }
    PeriodSummary& y = years.back();
    y.activity.calls += m.activity.calls;
    y.activity.messages += m.activity.messages;
    y.activity.downloads += m.activity.downloads;
    y.activity.uploads += m.activity.uploads;
    y.days += m.days;
    y.entries += m.entries;
    // calls / span against the other's, as a day beats the busiest so far.
    if (m.busiest.Known() &&
        (!y.busiest.Known() || static_cast<__int128>(m.busiest.calls) * y.busiest.span_days >
                                   static_cast<__int128>(y.busiest.calls) * m.busiest.span_days)) {
      // Multiplying crosswise avoids the rounding of a division: 1,200 calls in 1 day beat 2,000
      // in 2, as 1200 * 2 > 2000 * 1. This holds for spans above zero. An equal rate is not
      // greater, so the earlier month's day stays. The 128-bit product has room for two 64-bit
      // factors.
      y.busiest = m.busiest;
    }
    y.resets += m.resets;
    y.gaps += m.gaps;
    y.first_covered = std::min(y.first_covered, m.first_covered);
    // The binding below does nothing at run time: it names all ten fields, so an eleventh stops
    // the build here. It can't see inside activity, where a new counter needs its own line above.
    y.last_entry = std::max(y.last_entry, m.last_entry);
    // A field added to PeriodSummary must be summed above too.
    [[maybe_unused]] const auto& [start, node, activity, days, entries, busiest, resets, gaps,
                                  first_covered, last_entry] = y;
  }
  return years;
}

std::string HtmlPage(const PageFacts& facts, const std::vector<HtmlTable>& tables,
                     const Figures& figures, const ChartPlan& chart) {
  // Escaped once, then used for both the title and the heading.
  const std::string name = Escaped(facts.title.empty() ? "Board activity" : facts.title);
  const int node = figures.Request().node;
  // The page made in one piece of memory, not grown (and copied) as it is written.
  size_t rows = figures.Trend().size() + figures.Nodes().Rows().size();
  // Only an estimate for the reserve: 100 rows add 25,600 bytes. Too low a figure costs a
  // reallocation, not a wrong page.
  for (const HtmlTable& table : tables) rows += table.periods.size();
  std::string out;
  out.reserve(ChartSvgBytes(chart) + kPageAround + kRowBytes * rows);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
      name + "</title>\n" + Style() + "</head>\n<body>\n<main>\n<h1>" + name + "</h1>\n";
  // When the first and last day are the same, one date is written instead of a range.
  out += "<p>" + std::string(node == 0 ? "The whole board" : "Node " + std::to_string(node)) +
         ", " +
         (facts.first.number == facts.last.number
              ? IsoDate(facts.last)
              : IsoDate(facts.first) + " to " + IsoDate(facts.last)) +
         ". From " + Escaped(facts.history) +
         (facts.generated.empty() ? "" : ", made " + facts.generated) + ".</p>\n";
  // The id is what the #chart rules in Style match; they let the drawing shrink on a narrow
  // screen.
  out += "<figure id=\"chart\">\n";
  // The chart, inline at its drawn size: its XML prolog is no part of an HTML page.
  AppendChartSvg(out, chart);
  out += "<figcaption>";
  AppendHtmlText(out, chart.description);
  out += "</figcaption>\n</figure>\n";
  AppendFigures(out, figures);
  out += "<h2>Periods</h2>\n";
  // Tables come out in the caller's order, all measured against the same last day.
  for (const HtmlTable& table : tables) AppendPeriods(out, table, facts.as_of);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace quorvelt
