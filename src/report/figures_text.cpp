/*
 * Turns finished Figures into three forms of output: an aligned text, a CSV table of the nodes and
 * a JSON member. The output functions append to the caller's string and read the Figures through a
 * const reference, so what the string already holds stays in front. For text and JSON a bit mask
 * picks the sections, and each section has its own append function. The text checks for activity
 * first and may replace sections by one sentence, while the JSON writes what is asked for and puts
 * null or an empty array where there is nothing. A missing figure is "-" in the text, null in the
 * JSON and an empty field in the CSV.
 */
#include "report/figures_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "report/grouped.h"

namespace quorvelt {

namespace {

// The format must take exactly one double. Text beyond 47 characters is cut by snprintf, never
// written past the buffer.
std::string Fixed(double value, const char* format = "%.1f") {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Text that fills or exceeds the width comes back whole, so a long figure pushes the rest of its
// line to the right instead of losing digits. The early return also keeps the unsigned subtraction
// below from wrapping around.
std::string Padded(const std::string& text, size_t width, bool right = false) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// The sign is printed for a rise too: 357.1 a day against 350.0 gives "+2.0%". No percentage gives
// "-".
std::string Change(const std::optional<double>& percent) {
  return percent ? Fixed(*percent, "%+.1f%%") : std::string("-");
}

// The word serves both the text's headings and the JSON's "by" value, so changing one here changes
// what programs read. Whatever is not a day, week or month falls through to "year".
const char* PeriodWord(Period p) {
  return p == Period::kDay     ? "day"
         : p == Period::kWeek  ? "week"
         : p == Period::kMonth ? "month"
                               : "year";
}

void AppendRecords(std::string& out, const Figures& f) {
  // The heading names an end date only when the request has one. It names no start, because the
  // records reach back to the beginning of the history even when the range starts later.
  out += "Records of node " + std::to_string(f.Request().node) + ", the whole history" +
         (f.Request().range.to == kAfterEveryDay
              ? std::string()
              : " to " + IsoDate(CivilDayOfNumber(f.Request().range.to))) +
         "\n";
  // The 13 spaces are the rows' indent of 2 plus their name column of 11. The widths 36 and 22
  // must stay the same as those given to column() below.
  out +=
      "             " + Padded("busiest day", 36) + Padded("busiest week", 22) + "busiest month\n";
  for (int i = 0; i < kCounterCount; ++i) {
    const CounterRecords& r = f.AllTime().Of(i);
    std::string line = "  " + Padded(kCounterPlural[i], 11);
    // A figure wider than its column keeps two spaces before the next.
    auto column = [](const std::string& text, size_t width) {
      // "2026-W50  1,000 in 9 days" has 25 characters and does not fit 22, so it gets two spaces
      // and the month follows directly. Padded alone would run the two figures together.
      return text.size() + 2 > width ? text + "  " : Padded(text, width);
    };
    line += column(r.day.found ? DayText(r.day.day, i) : "-", 36);
    line += column(r.week.found
                       ? PeriodName(r.week.start, Period::kWeek) + "  " + PeriodRecordFigure(r.week)
                       : "-",
                   22);
    // The last column is not padded, so the line ends without trailing spaces.
    line += r.month.found
                ? PeriodName(r.month.start, Period::kMonth) + "  " + PeriodRecordFigure(r.month)
                : "-";
    out += line + "\n";
  }
}

// The dates are the first and last that the continuity figures hold, not the limits of the
// request, which may be open. Without an entry there are no dates to name.
std::string RangeText(const ContinuityFigures& s) {
  return s.any ? IsoDate(s.first) + " to " + IsoDate(s.last) : std::string("the range");
}

void AppendMilestones(std::string& out, const Figures& f) {
  const ContinuityFigures s = f.Steadiness();
  out += "Milestones, " + RangeText(s) + "\n";
  const std::vector<Milestone> crossed = f.Crossed().Crossed();
  if (crossed.empty()) out += "  none crossed\n";
  for (int i = 0; i < kCounterCount; ++i) {
    // Each counter's left-out milestones are noted ahead of the list, since they came earlier than
    // those listed.
    if (f.Crossed().Dropped(i) > 0) {
      out += "  (" + std::to_string(f.Crossed().Dropped(i)) + " earlier " + kCounterSingular[i] +
             " milestones left out)\n";
    }
  }
  for (const Milestone& m : crossed) out += "  " + MilestoneText(m) + "\n";
}

void AppendTop(std::string& out, const Figures& f) {
  const ContinuityFigures s = f.Steadiness();
  for (int i = 0; i < kCounterCount; ++i) {
    // This is the number asked for, not the number found: with fewer days on record the list below
    // is simply shorter.
    out += "The " + std::to_string(f.Request().top) + " busiest days by " + kCounterPlural[i] +
           ", " + RangeText(s) + "\n";
    // Counts the lines as they are printed, so it also tells afterwards whether there were none.
    int rank = 0;
    for (const NodeDay& d : f.Top().Of(i)) {
      out += Padded(std::to_string(++rank), 5, true) + "  " + DayText(d, i) + "\n";
    }
    if (rank == 0) out += "  none\n";
  }
}

void AppendWeekdays(std::string& out, const Figures& f) {
  // The 11 spaces cover the rows' indent of 2 and name column of 9. Each weekday then takes 9
  // characters, right-aligned, in the heading and in the rows alike.
  out += "Days of the week, on average a day\n           ";
  for (const char* name : kWeekdayNames) out += Padded(std::string(name, 3), 9, true);
  out += "\n";
  for (int i = 0; i < kCounterCount; ++i) {
    std::string line = "  " + Padded(kCounterPlural[i], 9);
    for (int w = 0; w < 7; ++w) {
      // A weekday that no activity covers shows "-", which keeps it apart from a real average of
      // 0.0.
      line += Padded(f.Week().DaysCovered(w) > 0 ? GroupedTenths(f.Week().Average(w, i)) : "-", 9,
                     true);
    }
    out += line + "\n";
  }
  // The sentence is made for counter 0, the calls, and left out when BusiestLine has nothing to
  // say.
  const std::string busiest = f.Week().BusiestLine(0);
  if (!busiest.empty()) out += "  " + busiest + "\n";
}

// Only exactly 1 takes the singular, so zero reads "0 nights".
std::string Nights(int64_t n) { return Grouped(n) + (n == 1 ? " night" : " nights"); }

void AppendSteadiness(std::string& out, const Figures& f) {
  const ContinuityFigures s = f.Steadiness();
  out += "Nights recorded, node " + std::to_string(f.Request().node) + ", " + RangeText(s) + "\n";
  // The dates and runs below mean nothing without an entry, so the section ends after its heading
  // and this line.
  if (!s.any) {
    out += "  no entry\n";
    return;
  }
  // One count serves both wordings: the days from the last reset to the last entry, such as 1 from
  // 12/10 to 12/11, or the days of counting when no reset was seen.
  const std::string days =
      Grouped(s.days_since_reset) + (s.days_since_reset == 1 ? " day" : " days");
  out += s.reset_seen ? "  Last reset: " + IsoDate(s.last_reset) + ", " + days + " before " +
                            IsoDate(s.last) + "\n"
                      : "  No reset: counting for " + days + " up to " + IsoDate(s.last) + "\n";
  out += "  In a row: " + Nights(s.current.nights) + " now (since " + IsoDate(s.current.first) +
         "), at most " + Nights(s.longest.nights) + " (" + IsoDate(s.longest.first) + " to " +
         IsoDate(s.longest.last) + ")\n";
  out += s.longest_gap.nights > 0
             ? "  Longest gap: " + Nights(s.longest_gap.nights) + " (" +
                   IsoDate(s.longest_gap.first) + " to " + IsoDate(s.longest_gap.last) + ")\n"
             : "  No gap\n";
  // Share() is a fraction, hence the factor: 10 of 13 nights is 0.769 and prints as 76.9%.
  out += "  Recorded: " + Grouped(s.nights_recorded) + " of " + Nights(s.nights) + " (" +
         Fixed(s.Share() * 100.0) + "%)\n";
}

void AppendTrends(std::string& out, const Figures& f) {
  const Period p = f.Request().trend_period;
  const std::string word = PeriodWord(p);
  out += "Each " + word + " beside the " + word + " before and a year before, calls a day\n";
  out += "  " + Padded(word, 10) + Padded("calls", 10, true) + Padded("a day", 9, true) +
         Padded(word + " before", 14, true) + Padded("change", 9, true) +
         Padded("year before", 13, true) + Padded("change", 9, true) + "\n";
  bool partial = false;
  for (const TrendRow& row : f.Trend()) {
    // The star is added before padding, so it takes up one of the 10 characters and the columns
    // stay in line. The flag set next brings the footnote once, below the table, if a row had a
    // star.
    std::string line =
        "  " + Padded(PeriodName(row.period.start, p) + (row.period.partial ? "*" : ""), 10);
    partial = partial || row.period.partial;
    line += Padded(Grouped(row.period.activity.calls), 10, true);
    line += Padded(GroupedTenths(row.period.PerDay(0)), 9, true);
    line += Padded(row.previous ? GroupedTenths(row.previous->PerDay(0)) : "-", 14, true);
    // The change compares averages a day, not totals, so periods of unequal cover can stand side
    // by side: 2,500 over 7 days against 1,750 over 5 is 357.1 against 350.0, or +2.0%. A "-" here
    // means either no earlier period or no percentage from ChangePercent.
    line +=
        Padded(row.previous ? Change(ChangePercent(row.period, *row.previous, 0)) : "-", 9, true);
    line += Padded(row.year_before ? GroupedTenths(row.year_before->PerDay(0)) : "-", 13, true);
    line += Padded(row.year_before ? Change(ChangePercent(row.period, *row.year_before, 0)) : "-",
                   9, true);
    out += line + "\n";
  }
  if (partial)
    out +=
        "  * not every day of it counted (still running, outside the range or the history, "
        "or missed)\n";
}

void AppendNodes(std::string& out, const Figures& f) {
  out += "Nodes side by side, " + RangeText(f.Steadiness()) + "\n";
  out += "  node      calls   share  busiest day\n";
  for (const NodeRow& row : f.Nodes().Rows()) {
    const double share = f.Nodes().CallShare(row);
    // A negative share means there is none to show. Otherwise it is a fraction: 1,300 calls beside
    // node 0's 4,250 print as 30.6%.
    out += Padded(std::to_string(row.node), 6, true) +
           Padded(Grouped(row.activity.calls), 11, true) +
           Padded(share < 0 ? "-" : Fixed(share * 100.0) + "%", 8, true) + "  " +
           (row.busy ? DayText(row.busiest, 0) : "-") + "\n";
  }
}

void AppendJsonDay(std::string& out, const NodeDay& d, int counter) {
  // The counter's plural name is the key, so the same day reads "calls" in one list and "uploads"
  // in another. Numbers go out through to_string, as the commas of Grouped would break the JSON.
  out += "{\"date\": \"" + IsoDate(d.day) + "\", \"" + kCounterPlural[counter] +
         "\": " + std::to_string(CounterValue(d.activity, counter)) +
         ", \"span_days\": " + std::to_string(d.span_days) + "}";
}

std::string JsonNumber(double v, const char* format = "%.1f") { return Fixed(v, format); }

// The JSON object's member for the busiest day, week and month of each counter.
void JsonRecords(std::string& out, const Figures& f) {
  // Like the other Json functions, this one starts with a comma and so needs a member before it in
  // the object.
  out += ", \"records\": {";
  for (int i = 0; i < kCounterCount; ++i) {
    const CounterRecords& r = f.AllTime().Of(i);
    out += std::string(i > 0 ? ", " : "") + "\"" + kCounterPlural[i] + "\": {\"day\": ";
    if (r.day.found) {
      AppendJsonDay(out, r.day.day, i);
    } else {
      out += "null";
    }
    // The days go with the total because a week can hold more than seven: an entry after missed
    // nights counts wholly in the week of its date, such as 1,000 calls in 9 days.
    out +=
        ", \"week\": " + (r.week.found ? "{\"week\": \"" + PeriodName(r.week.start, Period::kWeek) +
                                             "\", \"total\": " + std::to_string(r.week.total) +
                                             ", \"days\": " + std::to_string(r.week.days) + "}"
                                       : std::string("null"));
    out += ", \"month\": " + (r.month.found
                                  ? "{\"month\": \"" + PeriodName(r.month.start, Period::kMonth) +
                                        "\", \"total\": " + std::to_string(r.month.total) +
                                        ", \"days\": " + std::to_string(r.month.days) + "}"
                                  : std::string("null"));
    out += "}";
  }
  out += "}";
}

// The JSON object's member for the milestones crossed.
void JsonMilestones(std::string& out, const Figures& f) {
  out += ", \"milestones\": [";
  bool first = true;
  for (const Milestone& m : f.Crossed().Crossed()) {
    out += std::string(first ? "" : ", ") + "{\"counter\": \"" + kCounterPlural[m.counter] +
           "\", \"number\": " + std::to_string(m.number) + ", \"date\": \"" + IsoDate(m.day) +
           "\", \"span_days\": " + std::to_string(m.span_days) + ", \"text\": \"" +
           MilestoneText(m) + "\"}";
    first = false;
  }
  out += "]";
}

// The JSON object's member for the busiest days of each counter.
void JsonTop(std::string& out, const Figures& f) {
  out += ", \"top\": {";
  for (int i = 0; i < kCounterCount; ++i) {
    // A counter without busiest days keeps its key, with an empty array.
    out += std::string(i > 0 ? ", " : "") + "\"" + kCounterPlural[i] + "\": [";
    bool first = true;
    for (const NodeDay& d : f.Top().Of(i)) {
      if (!first) out += ", ";
      AppendJsonDay(out, d, i);
      first = false;
    }
    out += "]";
  }
  out += "}";
}

// The JSON object's member for each weekday's averages.
void JsonWeekdays(std::string& out, const Figures& f) {
  out += ", \"weekdays\": [";
  for (int w = 0; w < 7; ++w) {
    // The std::string around the separator is needed, since two C strings cannot be joined with +.
    out += std::string(w > 0 ? ", " : "") + "{\"weekday\": \"" + kWeekdayNames[w] +
           "\", \"days\": " + std::to_string(f.Week().DaysCovered(w));
    for (int i = 0; i < kCounterCount; ++i) {
      out += std::string(", \"") + kCounterPlural[i] +
             "\": " + (f.Week().DaysCovered(w) > 0 ? JsonNumber(f.Week().Average(w, i)) : "null");
    }
    out += "}";
  }
  out += "]";
}

// The JSON object's member for the nights recorded, the runs and the gaps.
void JsonNights(std::string& out, const Figures& f) {
  const ContinuityFigures s = f.Steadiness();
  out += ", \"nights\": ";
  // Without an entry the whole member is null, not an object of zeros.
  if (!s.any) {
    out += "null";
  } else {
    out += "{\"first\": \"" + IsoDate(s.first) + "\", \"last\": \"" + IsoDate(s.last) +
           "\", \"last_reset\": " + (s.reset_seen ? "\"" + IsoDate(s.last_reset) + "\"" : "null") +
           ", \"days_since_reset\": " + std::to_string(s.days_since_reset) +
           ", \"in_a_row\": " + std::to_string(s.current.nights) +
           ", \"longest_run\": " + std::to_string(s.longest.nights) +
           ", \"longest_gap\": " + std::to_string(s.longest_gap.nights) +
           ", \"recorded\": " + std::to_string(s.nights_recorded) +
           ", \"nights\": " + std::to_string(s.nights) + "}";
  }
}

// The JSON object's member for each period beside the one before and a year before.
void JsonTrends(std::string& out, const Figures& f) {
  out += std::string(", \"trends\": {\"by\": \"") + PeriodWord(f.Request().trend_period) +
         "\", \"periods\": [";
  bool first = true;
  for (const TrendRow& row : f.Trend()) {
    out += std::string(first ? "" : ", ") + "{\"period\": \"" +
           PeriodName(row.period.start, f.Request().trend_period) +
           "\", \"calls\": " + std::to_string(row.period.activity.calls) +
           ", \"days\": " + std::to_string(row.period.days) +
           ", \"partial\": " + (row.period.partial ? "true" : "false");
    // Writes null both when there is no earlier period and when ChangePercent gives no percentage.
    // A rise has no plus sign here, unlike in the text, because JSON numbers may not start with
    // one.
    auto change = [&](const char* name, const std::optional<PeriodFigures>& before) {
      const std::optional<double> p =
          before ? ChangePercent(row.period, *before, 0) : std::optional<double>();
      out += std::string(", \"") + name + "\": " + (p ? JsonNumber(*p) : "null");
    };
    change("change_from_before", row.previous);
    change("change_from_year_before", row.year_before);
    out += "}";
    first = false;
  }
  out += "]}";
}

// The JSON object's member for the nodes side by side.
void JsonNodes(std::string& out, const Figures& f) {
  out += ", \"nodes\": [";
  bool first = true;
  for (const NodeRow& row : f.Nodes().Rows()) {
    const double share = f.Nodes().CallShare(row);
    out += std::string(first ? "" : ", ") + "{\"node\": " + std::to_string(row.node) +
           ", \"calls\": " + std::to_string(row.activity.calls) +
           ", \"share\": " + (share < 0 ? "null" : JsonNumber(share, "%.4f")) +
           ", \"busiest_day\": ";
    if (row.busy) {
      AppendJsonDay(out, row.busiest, 0);
    } else {
      out += "null";
    }
    out += "}";
    first = false;
  }
  out += "]";
}

}  // namespace

// An entry over several days shows its average, not its total: 1,000 calls over 9 days read "9
// days, 111 a day". Below 10 a day one decimal is kept, so 5 over 3 days gives 1.7 rather than 2.
std::string DayText(const NodeDay& day, int counter) {
  const int64_t n = CounterValue(day.activity, counter);
  if (day.span_days > 1) {
    const double per_day = PerDay(day, counter);
    return IsoDate(day.day) + " (" + std::to_string(day.span_days) + " days, " +
           (per_day < 10 ? Fixed(per_day) : Grouped(std::llround(per_day))) + " a day)";
  }
  return IsoDate(day.day) + " (" + Grouped(n) + ")";
}

void AppendFiguresText(std::string& out, const Figures& f, uint8_t sections) {
  auto section = [&](FigureSections s, void (*append)(std::string&, const Figures&)) {
    if (!Has(sections, s)) return;
    out += "\n";
    append(out, f);
  };
  // The nodes come before the test for activity, which concerns the requested node alone; others
  // may have figures when it has none.
  section(FigureSections::kNodes, AppendNodes);
  // Before a second night there is no activity to make figures of: said once.
  const bool active = f.AllTime().Of(0).day.found;
  // The sentence stands in for default sections only. A caller who asks for nothing but the
  // busiest days or the nodes does not get it.
  if (!active && (sections & kDefaultSections) != 0) {
    out += "\nNo activity yet for node " + std::to_string(f.Request().node) +
           ": a night's activity is what it adds to the night before.\n";
  }
  if (active) {
    section(FigureSections::kRecords, AppendRecords);
    section(FigureSections::kMilestones, AppendMilestones);
    section(FigureSections::kTop, AppendTop);
    section(FigureSections::kWeekdays, AppendWeekdays);
  }
  // Stands outside the test because a single recorded night already makes a run and a share,
  // though it has no activity yet.
  section(FigureSections::kSteadiness, AppendSteadiness);
  if (active && !f.Trend().empty()) section(FigureSections::kTrends, AppendTrends);
}

void AppendNodesCsv(std::string& out, const Figures& f) {
  // The four counter columns are fixed text here while the rows fill them by index, so both must
  // keep the same order.
  out +=
      "node,calls,messages,downloads,uploads,days,share,busiest_day,busiest_calls,"
      "busiest_span_days\r\n";
  for (const NodeRow& row : f.Nodes().Rows()) {
    const double share = f.Nodes().CallShare(row);
    out += std::to_string(row.node);
    for (int i = 0; i < kCounterCount; ++i)
      out += "," + std::to_string(CounterValue(row.activity, i));
    out +=
        "," + std::to_string(row.days) + "," + (share < 0 ? "" : JsonNumber(share, "%.4f")) + ",";
    if (row.busy) {
      out += IsoDate(row.busiest.day) + "," + std::to_string(row.busiest.activity.calls) + "," +
             std::to_string(row.busiest.span_days);
    } else {
      // The comma before the busiest day is already written, so these two leave three empty fields
      // and the row keeps its ten columns.
      out += ",,";
    }
    out += "\r\n";
  }
}

void AppendFiguresJson(std::string& out, const Figures& f, uint8_t sections) {
  // The order of this table is the order of the members in the output, whatever the mask.
  static constexpr std::pair<FigureSections, void (*)(std::string&, const Figures&)> kMembers[] = {
      {FigureSections::kRecords, JsonRecords},   {FigureSections::kMilestones, JsonMilestones},
      {FigureSections::kTop, JsonTop},           {FigureSections::kWeekdays, JsonWeekdays},
      {FigureSections::kSteadiness, JsonNights}, {FigureSections::kTrends, JsonTrends},
      {FigureSections::kNodes, JsonNodes},
  };
  // The node is written whatever the mask, which gives the first chosen member's leading comma
  // something to follow. An empty mask leaves an object with the node alone.
  out += "\"figures\": {\"node\": " + std::to_string(f.Request().node);
  for (const auto& [section, append] : kMembers) {
    if (Has(sections, section)) append(out, f);
  }
  out += "}";
}

}  // namespace quorvelt
