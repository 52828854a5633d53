#include "report/activity_bulletin.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "bulletin/colour_codes.h"
#include "bulletin/heading.h"
#include "console/cp437.h"
#include "report/grouped.h"
#include "report/milestones.h"
#include "report/rollup.h"

namespace quorvelt {

namespace {

constexpr int kBarColumns = 50;
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kLeftHalfBlock = static_cast<char>(221);
constexpr char kMediumShade = static_cast<char>(177);

// Every line ends in the reset colour.
std::string End() { return std::string(kColourReset) + "\r\n"; }

bool IsColourCode(const std::string& code) {
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  };
  return code.size() == 4 && code[0] == '@' && (code[1] == 'X' || code[1] == 'x') && hex(code[2]) &&
         hex(code[3]);
}

}  // namespace

std::string BarColour(const BulletinLook& look) {
  if (!IsColourCode(look.title_colour) || !IsColourCode(look.row_colour)) return "";
  return std::string("@X") + look.row_colour[2] + look.title_colour[3];
}

double BarBaseline(double least, double most) {
  if (most <= 0 || least <= most / 2 || least >= most) return 0;
  // Half the spread below the quietest day, down to a round figure.
  const double low = least - (most - least) / 2;
  const double step = std::pow(10.0, std::floor(std::log10(std::max(most - least, 1.0))));
  const double base = std::floor(low / step) * step;
  return base > 0 ? base : 0;
}

namespace {

// The framed block's lines in the board's colours, each ended as every line is.
class Frame {
 public:
  explicit Frame(const BulletinLook& look) : look_(look) {}
  std::string Top() const { return Rule(box::kTopLeft, box::kTopRight); }
  std::string Tee() const { return Rule(box::kLeftTee, box::kRightTee); }
  std::string Bottom() const { return Rule(box::kBottomLeft, box::kBottomRight); }
  std::string Centred(const std::string& colour, const std::string& text) const {
    return Framed(colour, CentredText(text));
  }
  // A text of the rows' colour from the left side.
  std::string Left(std::string text) const {
    text.resize(kFrameInner, ' ');
    return Framed(look_.row_colour, text);
  }

 private:
  static std::string CentredText(std::string text) {
    if (text.size() > kFrameInner) text.resize(kFrameInner);
    const size_t left = static_cast<size_t>(CentredLeft(text.size()));
    return std::string(left, ' ') + text + std::string(kFrameInner - left - text.size(), ' ');
  }
  std::string Rule(char left, char right) const {
    return FrameRule(look_.frame_colour, left, right) + End();
  }
  std::string Framed(const std::string& colour, const std::string& inside) const {
    return look_.frame_colour + box::kVertical + colour + inside + look_.frame_colour +
           box::kVertical + End();
  }
  const BulletinLook& look_;
};

// The board's records for callers: its busiest day, week and month of
// calls, its latest milestone (of the calls when they have one) and its
// busiest weekday.
std::string RecordLines(const Frame& frame, const Figures& records) {
  const CounterRecords& calls = records.AllTime().Of(0);
  std::string best = " Most calls:";
  if (calls.day.found) {
    const NodeDay& d = calls.day.day;
    best += " day " + BulletinDate(d.day) + " (" + Grouped(d.activity.calls) +
            (d.span_days > 1 ? " in " + std::to_string(d.span_days) + " days" : "") + ")";
  }
  if (calls.week.found) {
    best +=
        ", week " + BulletinDate(calls.week.start) + " (" + PeriodRecordFigure(calls.week) + ")";
  }
  if (calls.month.found) {
    // "Dec 2026": a month as MM/YY would read as a day of the year 20YY.
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string part = std::string(", ") + kMonths[(calls.month.start.month + 11) % 12] +
                             " " + std::to_string(calls.month.start.year) + " (" +
                             PeriodRecordFigure(calls.month) + ")";
    if (best.size() + part.size() <= kFrameInner) best += part;
  }
  if (!calls.day.found) best += " none yet";
  std::string out = frame.Left(best);
  const std::vector<Milestone> crossed = records.Crossed().Crossed();
  const Milestone* latest = crossed.empty() ? nullptr : &crossed.back();
  for (const Milestone& m : crossed) {
    if (m.counter == 0) latest = &m;
  }
  if (latest != nullptr) out += frame.Left(" " + MilestoneText(*latest));
  const std::string weekday = records.Week().BusiestLine(0);
  if (!weekday.empty()) out += frame.Left(" " + weekday);
  return out;
}

// The bars' scale: the most calls a day among the days shown, from a
// baseline that shows how the days differ.
struct BarScale {
  double most = 0, base = 0;
  bool spans = false;  // a day covers missed nights
};

BarScale ScaleOf(const std::deque<NodeDay>& days) {
  BarScale scale;
  double least = -1;
  for (const NodeDay& d : days) {
    if (d.first) continue;
    const double per_day = DailyAverage(d.activity.calls, d.span_days);
    scale.most = std::max(scale.most, per_day);
    least = least < 0 ? per_day : std::min(least, per_day);
    scale.spans = scale.spans || d.span_days > 1;
  }
  scale.base = BarBaseline(least, scale.most);
  return scale;
}

// A day's row: its date, its bar and its figures.
std::string BarRow(const NodeDay& d, const BarScale& scale, const BulletinLook& look,
                   const std::string& bar_colour) {
  std::string row = "  " + BulletinDate(d.day) + "  ";
  if (d.first) return look.row_colour + row + "(first day: no activity yet)" + End();
  const bool gap = d.span_days > 1;
  std::string text = " " + Grouped(d.activity.calls);
  if (gap) text += " (" + SpanText(d.activity.calls, d.span_days) + ")";
  if (d.reset) text += " (reset)";
  // The bar gives way to the figures when they would pass column 79.
  const int64_t room = std::min<int64_t>(
      kBarColumns, 79 - static_cast<int64_t>(row.size()) - static_cast<int64_t>(text.size()));
  const double per_day = DailyAverage(d.activity.calls, d.span_days);
  int64_t halves =
      scale.most > scale.base
          ? std::llround((per_day - scale.base) * kBarColumns * 2 / (scale.most - scale.base))
          : 0;
  // A baseline lies half the spread or more below the quietest day, so
  // from one every bar keeps a third of the longest's length.
  halves = std::clamp<int64_t>(halves, 0, std::max<int64_t>(room, 0) * 2);
  // The bar in the title's colour on the rows' background, the figures
  // in the rows' colour; a gap's bar is shaded, whole columns only, as
  // is every bar when the colours are not codes.
  row += bar_colour.empty() ? look.title_colour : bar_colour;
  if (gap) {
    row += std::string(static_cast<size_t>((halves + 1) / 2), kMediumShade);
  } else if (bar_colour.empty()) {
    row += std::string(static_cast<size_t>((halves + 1) / 2), kFullBlock);
  } else {
    row += std::string(static_cast<size_t>(halves / 2), kFullBlock);
    if (halves % 2 != 0) row += kLeftHalfBlock;
  }
  return look.row_colour + row + look.row_colour + text + End();
}

// One last line: where the bars start, and what a shaded bar means.
std::string BarsNote(const BarScale& scale, const BulletinLook& look) {
  std::string last;
  if (scale.base > 0) last = " Bars start at " + Grouped(std::llround(scale.base)) + " calls a day";
  if (scale.spans) {
    last += std::string(last.empty() ? " " : "; ") + look.title_colour + kMediumShade +
            look.row_colour + " nights without a run: the calls a day over them";
  }
  return last.empty() ? "" : look.row_colour + " " + last + End();
}

}  // namespace

std::string ActivityBulletin(const std::deque<NodeDay>& days, const BulletinFigures& figures,
                             const BulletinLook& look, const Figures* records) {
  const Frame frame(look);
  std::string out = frame.Top();
  out += frame.Centred(look.title_colour, look.title.empty() ? "Board Activity" : look.title);
  char line[160];
  std::snprintf(line, sizeof line, "Calls Each Day, Last %zu Day%s", days.size(),
                days.size() == 1 ? "" : "s");
  out += frame.Centred(look.frame_colour, line);
  out += frame.Tee();
  std::snprintf(line, sizeof line, " As of %s: this week %s calls, this month %s calls",
                BulletinDate(figures.as_of).c_str(), Grouped(figures.week_calls).c_str(),
                Grouped(figures.month_calls).c_str());
  out += frame.Left(line);
  out += frame.Left(figures.busiest.Known()
                        ? " Busiest day this month: " + BusiestText(figures.busiest, false)
                        : " Busiest day this month: none yet");
  if (records != nullptr) out += RecordLines(frame, *records);
  out += frame.Bottom();
  const BarScale scale = ScaleOf(days);
  const std::string bar_colour = BarColour(look);
  // Newest first, as the main bulletin's rows.
  for (auto it = days.rbegin(); it != days.rend(); ++it)
    out += BarRow(*it, scale, look, bar_colour);
  return out + BarsNote(scale, look);
}

}  // namespace quorvelt
