/*
 * Turns a node's days into a picture in two stages. A planner fixes the period, the scales and
 * every position once and appends plain shapes to a list in painting order; then either the SVG
 * writer or the cairo painter walks that list. Both read the same shapes, so layout belongs in the
 * planner and each back end only translates. Order matters in the planner: its constructor sets
 * the geometry the drawing steps read, and the gap step also counts the resets that later steps
 * need. Shapes carry their light colour, while their tone becomes an SVG class that the dark
 * scheme can restyle.
 */
#include "report/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/cp437.h"
#include "report/cairo_calls.h"
#include "report/chart_period.h"
#include "report/date_ticks.h"
#include "report/digits.h"
#include "report/grouped.h"
#include "report/moving_average.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

namespace {

// Margins around the plot. In the default 960 by 480 plan they leave a plot 764 wide and 310 high,
// and the wide right margin holds the names at the line ends.
constexpr double kLeft = 78, kRight = 118, kTop = 100, kBottom = 70;
// Points closer than this many pixels apart are aggregated to a longer period.
constexpr double kPointSpacing = 2.5;

ChartColour ColourOf(Rgb c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

// Each tone's colours in the light and the dark scheme.
struct Tone {
  const char* name;
  Rgb light, dark;
};
// The name is a key in three places: a shape's tone, the lookup of its light colour, and the "s-"
// and "f-" classes of the SVG. A tone used by a shape but absent here would be drawn black and get
// no dark rule.
const Tone kTones[] = {
    {"ink", kLightScheme.text, kDarkScheme.text},
    {"axis", {68, 68, 68}, {190, 190, 190}},
    {"grid", kLightScheme.grid, kDarkScheme.grid},
    {"gap", {232, 232, 232}, {48, 48, 54}},
    {"reset", {176, 0, 32}, {255, 120, 140}},
    {"c0", kLineStyles[0].light, kLineStyles[0].dark},
    {"c1", kLineStyles[1].light, kLineStyles[1].dark},
    {"c2", kLineStyles[2].light, kLineStyles[2].dark},
    {"c3", kLineStyles[3].light, kLineStyles[3].dark},
};

// Returns the default colour, black, for a tone the table lacks; nothing reports the miss.
ChartColour LightOf(const std::string& tone) {
  for (const Tone& t : kTones) {
    if (tone == t.name) return ColourOf(t.light);
  }
  return {};
}

// Must give the same names as the counter rows of kTones, "c0" to "c3".
std::string CounterTone(int i) { return "c" + std::to_string(i); }

// A round step of at least 1 for about `ticks` divisions of 0..top: the
// counters are whole numbers.
double NiceStep(double top, int ticks) {
  // The floor of 1 keeps the step from being a fraction and the logarithm from being negative. A
  // top of 1200 in 5 divisions gives raw 240 and power 100, so the loop passes 100 and 200 and
  // returns 500.
  double raw = std::max(top / ticks, 1.0);
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

// A shape of a kind, its role and its tone, the tone's light colour drawn.
ChartShape Shape(ChartShape::Kind kind, std::string role, std::string tone) {
  ChartShape s;
  s.kind = kind;
  s.role = std::move(role);
  // The colour is looked up before the tone is moved away on the next line; swapped, the lookup
  // would see a moved-from string.
  s.colour = LightOf(tone);
  s.tone = std::move(tone);
  return s;
}

ChartShape Path(std::string role, std::string tone, double width,
                std::vector<std::array<double, 2>> points, std::vector<double> dashes = {}) {
  ChartShape s = Shape(ChartShape::Kind::kPath, std::move(role), std::move(tone));
  s.size = width;
  s.points = std::move(points);
  s.dashes = std::move(dashes);
  return s;
}

ChartShape Text(std::string role, std::string tone, double x, double y, double size,
                std::string text, ChartShape::Anchor anchor = ChartShape::Anchor::kStart) {
  ChartShape s = Shape(ChartShape::Kind::kText, std::move(role), std::move(tone));
  s.x = x;
  s.y = y;
  s.size = size;
  s.text = std::move(text);
  s.anchor = anchor;
  return s;
}

ChartShape Box(std::string role, std::string tone, double x, double y, double w, double h) {
  ChartShape s = Shape(ChartShape::Kind::kBox, std::move(role), std::move(tone));
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  return s;
}

// The counter indexes the style table directly, so it must be a valid counter number. The role is
// a parameter because the legend draws the same marker under another one.
ChartShape MarkerAt(int counter, double x, double y, std::string role = "mark") {
  ChartShape s = Shape(ChartShape::Kind::kMarker, std::move(role), CounterTone(counter));
  s.x = x;
  s.y = y;
  s.size = 4;
  s.marker = kLineStyles[static_cast<size_t>(counter)].marker;
  return s;
}

std::vector<double> DashesOf(int counter) {
  const LineStyle& style = kLineStyles[static_cast<size_t>(counter)];
  // Only the first dash_count lengths belong to the style; a count of zero gives an empty list,
  // which is drawn solid.
  return {style.dashes.begin(), style.dashes.begin() + style.dash_count};
}

std::string Number(double v) { return ShortTenths(v); }
// The same, written straight after `out`, with no text of its own between:
// a path's points are most of a chart.
void AppendNumber(std::string& out, double v) { out += ShortTenths(v); }

const char* PeriodPhrase(Period p) {
  return p == Period::kDay     ? "each day"
         : p == Period::kWeek  ? "by week, a day on average"
         : p == Period::kMonth ? "by month, a day on average"
                               : "by year, a day on average";
}

// The corners of a marker around (x, y).
std::vector<std::array<double, 2>> MarkerOutline(const ChartShape& s) {
  // y grows downwards, so subtracting moves up. With a radius of 4 the triangle's tip is 4.8 above
  // the centre and its base 3.2 below, 4.4 to each side. A circle has no corners and yields an
  // empty list, so callers must draw it themselves.
  const double r = s.size;
  switch (s.marker) {
    case Marker::kSquare:
      return {{s.x - r, s.y - r}, {s.x + r, s.y - r}, {s.x + r, s.y + r}, {s.x - r, s.y + r}};
    case Marker::kTriangle:
      return {{s.x, s.y - r * 1.2}, {s.x + r * 1.1, s.y + r * 0.8}, {s.x - r * 1.1, s.y + r * 0.8}};
    case Marker::kDiamond:
      return {{s.x, s.y - r * 1.3}, {s.x + r, s.y}, {s.x, s.y + r * 1.3}, {s.x - r, s.y}};
    case Marker::kCircle:
      break;
  }
  return {};
}

// cairo hands over the PNG in pieces, so each call appends to the string passed as the closure
// instead of replacing it.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string ChartColour::Hex() const {
  auto byte = [](double v) {
    // Clamped first so that the cast cannot wrap, and rounded rather than cut so that a channel
    // divided by 255 comes back as the same byte.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return HexColour({byte(r), byte(g), byte(b)});
}

ChartColour SeriesColour(int counter) {
  // The mask folds a number outside 0 to 3 back into the styles: 5 takes the colour of 1.
  return ColourOf(kLineStyles[static_cast<size_t>(counter & 3)].light);
}

namespace {

constexpr size_t kShapesAtFirst = 192;

// The chart's plan, drawn piece by piece over one geometry: the shapes in
// the order they are painted, then what a reader who cannot see it is told.
class ChartPlanner {
 public:
  ChartPlanner(const std::vector<NodeDay>& days, const ChartRequest& request)
      : days_(days), what_(request.what), out_(plan_.shapes) {
    plot_w_ = plan_.width - kLeft - kRight;
    plot_h_ = plan_.height - kTop - kBottom;
    plot_bottom_ = kTop + plot_h_;
    // Without days both ends are 0, which counts as a range of one day and keeps the day width
    // below from dividing by zero.
    first_ = days.empty() ? 0 : days.front().day.number;
    last_ = days.empty() ? 0 : days.back().day.number;
    // A period in the request wins. Otherwise the default plot passes 764 / 2.5, cut to 305, as
    // the number of points there is room for.
    period_ = request.by_given
                  ? request.by
                  : ChartPeriod(first_, last_, static_cast<int>(plot_w_ / kPointSpacing));
    points_ = ChartPoints(days, period_, first_, last_);
    for (int i = 0; i < kCounterCount; ++i) {
      if (!what_[static_cast<size_t>(i)]) continue;
      ++shown_;
      // Stays -1 when no counter is asked for, so it may index the names only after a check of it
      // or of shown_.
      if (first_shown_ < 0) first_shown_ = i;
    }
    // Has to follow the period and the points, since both decide whether there is an average.
    Average();
    // Starting at 1 gives an empty or all-zero chart a scale from 0 to 1, so YOf never divides by
    // zero.
    double most = 1;
    for (const ChartPoint& p : points_) {
      for (int i = 0; i < kCounterCount; ++i) {
        if (what_[static_cast<size_t>(i)]) most = std::max(most, p.per_day[static_cast<size_t>(i)]);
      }
    }
    step_ = NiceStep(most, 5);
    // Rounded up to a whole step so that the highest value lies within the plot: a most of 37
    // gives a step of 10 and a top of 40.
    top_ = std::ceil(most / step_) * step_;
    // Days run from the left edge of the first to the right edge of the last.
    day_w_ = plot_w_ / static_cast<double>(last_ - first_ + 1);
    board_ = Cp437ToUtf8(request.board.empty() ? "Board activity" : request.board);
    whose_ = request.node == 0 ? "whole board" : "node " + std::to_string(request.node);
    range_ = days.empty()      ? ""
             : first_ == last_ ? IsoDate(days.front().day)
                               : IsoDate(days.front().day) + " to " + IsoDate(days.back().day);
  }

  ChartPlan Plan() {
    // Room for a chart's shapes at once (about 150 on a board's page), not
    // moved as they come.
    out_.reserve(kShapesAtFirst);
    // Runs first for two reasons: its boxes must lie behind the rest, and it counts the gaps and
    // resets that the reset labels, the notes and the description read.
    Gaps();
    ValueAxis();
    DateAxis();
    Resets();
    Lines();
    if (points_.empty()) NoActivity();
    TitleAndLegend();
    Description();
    // Moves the plan out, shapes included, so a planner can be used for one plan only.
    return std::move(plan_);
  }

 private:
  double XOf(double day_number) const {
    // The half puts x at the middle of the day. Ten days over 764 pixels are 76.4 wide, so the
    // first is centred at 78 + 38.2 = 116.2; whoever needs a day's edge takes off or adds half a
    // day width.
    return kLeft + day_w_ * (day_number - static_cast<double>(first_) + 0.5);
  }
  // Turned over because y grows downwards: 0 lands on the bottom of the plot and top_ on its upper
  // edge.
  double YOf(double v) const { return kTop + plot_h_ * (1.0 - v / top_); }

  // The 7-day average over a daily chart of calls long enough to need one.
  void Average() {
    // The average needs daily points, the calls counter (index 0) among those shown, and at least
    // 14 points.
    averaged_ = period_ == Period::kDay && what_[0] && points_.size() >= 14;
    if (!averaged_) return;
    // The means arrive through the callback, not as a result, so average_ is complete only when
    // this method returns. Of each mean only the calls are kept.
    MovingAverage moving(days_.empty() ? 0 : days_.front().node, {first_, last_},
                         [&](DayNumber day_number, const std::array<double, kCounterCount>& mean) {
                           average_.push_back({static_cast<double>(day_number), mean[0]});
                         });
    for (const NodeDay& d : days_) moving.Add(d);
  }

  // Nights without an entry, shaded behind everything.
  void Gaps() {
    for (const NodeDay& d : days_) {
      // An entry spanning several days stands for the nights before it too. One on day 10 with a
      // span of 4 covers 7 to 10, and 7 to 9 are shaded. A node's first entry is left out.
      if (!d.first && d.span_days > 1) {
        ++gap_count_;
        // A span may reach back before the chart's first day; the box is cut there so that it does
        // not run into the left margin.
        const int64_t from = std::max<int64_t>(first_, d.day.number - d.span_days + 1);
        const double x0 = XOf(static_cast<double>(from)) - day_w_ / 2;
        const double x1 = XOf(static_cast<double>(d.day.number - 1)) + day_w_ / 2;
        // At least 1.5 wide, so that a gap stays visible when days are narrower than a pixel or
        // when the clipping above leaves no width.
        out_.push_back(Box("gap", "gap", x0, kTop, std::max(x1 - x0, 1.5), plot_h_));
      }
      if (d.reset) ++reset_count_;
    }
  }

  // Grid and the value axis: whole numbers, with thousands separators.
  void ValueAxis() {
    // Counts whole ticks and multiplies, so rounding errors do not add up. The half step of slack
    // keeps the top line even if the product lands a hair above top_: with a top of 40 and a step
    // of 10 the limit is 45, and the last tick is 40.
    for (int64_t tick = 0; static_cast<double>(tick) * step_ <= top_ + step_ / 2; ++tick) {
      const double v = static_cast<double>(tick) * step_;
      // The half pixel centres a line one pixel wide on a pixel row; on a whole coordinate it
      // would smear over two.
      const double y = std::round(YOf(v)) + 0.5;
      out_.push_back(Path("grid", "grid", 1, {{kLeft, y}, {kLeft + plot_w_, y}}));
      out_.push_back(Text("value", "axis", kLeft - 8, YOf(v) + 4, 12,
                          Grouped(static_cast<int64_t>(v)), ChartShape::Anchor::kEnd));
    }
    // One counter alone gives the axis its own name; several share the axis, so the unit is the
    // neutral "count".
    const std::string unit = shown_ == 1 ? std::string(kCounterPlural[first_shown_]) : "count";
    const std::string per = period_ == Period::kDay ? " a day"
                                                    : std::string(" a day, averaged by ") +
                                                          (period_ == Period::kWeek    ? "week"
                                                           : period_ == Period::kMonth ? "month"
                                                                                       : "year");
    out_.push_back(Text("axis-title", "ink", 8, kTop - 10, 12, unit + per));
  }

  // The date axis: round dates, the last day always labelled.
  void DateAxis() {
    out_.push_back(Path("axis", "axis", 1,
                        {{kLeft, plot_bottom_ + 0.5}, {kLeft + plot_w_, plot_bottom_ + 0.5}}));
    // The days that 80 pixels span, rounded up: at 2.5 pixels a day it is 32.
    const int64_t crowded = static_cast<int64_t>(std::ceil(80.0 / day_w_));
    for (const DateTick& tick : DateTicks(first_, last_, 8, crowded)) {
      const double x = std::round(XOf(static_cast<double>(tick.number))) + 0.5;
      out_.push_back(Path("tick", "axis", 1, {{x, plot_bottom_}, {x, plot_bottom_ + 5}}));
      // A tick may come without a label; it then gets its mark alone. The last day's label ends at
      // its tick so that it does not run into the right margin, but a lone day sits in mid-plot
      // and is centred like the others.
      if (!tick.label.empty()) {
        out_.push_back(Text("date", "axis", x, plot_bottom_ + 20, 12, tick.label,
                            tick.number == last_ && days_.size() > 1
                                ? ChartShape::Anchor::kEnd
                                : ChartShape::Anchor::kMiddle));
      }
    }
    out_.push_back(Text("axis-title", "ink", kLeft + plot_w_ / 2, plot_bottom_ + 40, 12,
                        period_ == Period::kDay     ? "day"
                        : period_ == Period::kWeek  ? "week (Monday to Sunday)"
                        : period_ == Period::kMonth ? "month"
                                                    : "year",
                        ChartShape::Anchor::kMiddle));
  }

  // Resets: a line down the plot on the day, named while there are few.
  void Resets() {
    for (const NodeDay& d : days_) {
      if (!d.reset) continue;
      const double x = std::round(XOf(static_cast<double>(d.day.number))) + 0.5;
      out_.push_back(Path("reset", "reset", 1.5, {{x, kTop}, {x, plot_bottom_}}, {3, 3}));
      // Relies on the count made by Gaps. From the seventh reset on, the whole chart drops the
      // words and keeps the lines.
      if (reset_count_ <= 6) out_.push_back(Text("reset", "reset", x + 3, kTop + 12, 11, "reset"));
    }
  }

  // One line per counter, in its colour and dashes, markers along it and
  // its name at its end; the average over them.
  void Lines() {
    struct End {
      double y;
      std::string text, tone;
    };
    std::vector<End> ends;
    // The count divided by 24, rounded up: 24 points mark each one, 25 mark every second, and 305
    // every thirteenth, which gives 24 markers plus the last point's.
    const size_t mark_every = std::max<size_t>(1, (points_.size() + 23) / 24);
    for (int i = 0; i < kCounterCount; ++i) {
      // Skipping when there are no points also guarantees that the line has a last element when
      // its end label is placed.
      if (!what_[static_cast<size_t>(i)] || points_.empty()) continue;
      std::vector<std::array<double, 2>> line;
      for (const ChartPoint& p : points_) {
        // A point sits halfway between the start and end days of its period: days 10 and 16 place
        // it at 13.
        line.push_back({XOf(static_cast<double>(p.start + p.end) / 2.0),
                        YOf(p.per_day[static_cast<size_t>(i)])});
      }
      // The daily calls are drawn thinner when the average will lie over them, so that the thick
      // average stands out.
      const bool thin = averaged_ && i == 0;
      // A single point makes no line; its marker alone shows it.
      if (line.size() > 1) {
        out_.push_back(Path("line", CounterTone(i), thin ? 1.5 : 2, line, DashesOf(i)));
      }
      for (size_t k = 0; k < line.size(); ++k) {
        if (k % mark_every == 0 || k + 1 == line.size()) {
          out_.push_back(MarkerAt(i, line[k][0], line[k][1]));
        }
      }
      // The label wants the height of the line's last point; the spacing below may lower it.
      ends.push_back({line.back()[1], kCounterPlural[i], CounterTone(i)});
    }
    if (averaged_ && !average_.empty()) {
      std::vector<std::array<double, 2>> line;
      for (const auto& [day_number, mean] : average_) line.push_back({XOf(day_number), YOf(mean)});
      out_.push_back(Path("average", "c0", 3.5, line));
      ends.push_back({line.back()[1], "7-day avg", "c0"});
    }
    // Names at the line ends, pushed apart so none overlaps.
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.y < b.y; });
    // Needs the sorted order, and compares with the neighbour's already moved place so that a push
    // carries on down: 100, 105 and 110 become 100, 114 and 128. Labels move only downwards.
    for (size_t k = 1; k < ends.size(); ++k) ends[k].y = std::max(ends[k].y, ends[k - 1].y + 14);
    for (const End& e : ends) {
      out_.push_back(Text("end-label", e.tone, kLeft + plot_w_ + 8, e.y + 4, 12, e.text));
    }
  }

  void NoActivity() {
    const std::string day = days_.empty() ? "" : " (" + IsoDate(days_.back().day) + ")";
    out_.push_back(Text(
        "note", "ink", kLeft + plot_w_ / 2, kTop + plot_h_ / 2, 16,
        days_.size() <= 1 ? "One day so far" + day + ": no activity yet" : "No activity yet" + day,
        ChartShape::Anchor::kMiddle));
  }

  // Title: whose, which days, by what; then the legend and the notes.
  void TitleAndLegend() {
    const bool active = !points_.empty();
    out_.push_back(Text("title", "ink", kLeft, 28, 18, board_));
    out_.push_back(
        Text("subtitle", "ink", kLeft, 50, 13,
             whose_ + ", " + range_ + (active ? std::string(", ") + PeriodPhrase(period_) : "")));
    double x = kLeft;
    auto swatch = [&](int i, const std::string& name, bool moving) {
      const double y = 70;
      out_.push_back(Path("swatch", CounterTone(i), moving ? 3.5 : 2, {{x, y}, {x + 30, y}},
                          moving ? std::vector<double>{} : DashesOf(i)));
      // The average has no markers on the chart, so its sample has none either.
      if (!moving) out_.push_back(MarkerAt(i, x + 15, y, "swatch"));
      out_.push_back(Text("label", "ink", x + 38, y + 4, 13, name));
      // The planner has no font to measure with, so the width is guessed at 9 pixels a character:
      // a name of five letters moves the next sample 38 + 45 + 18 = 101 to the right.
      x += 38 + 9.0 * static_cast<double>(name.size()) + 18;
    };
    for (int i = 0; i < kCounterCount; ++i) {
      if (what_[static_cast<size_t>(i)]) swatch(i, kCounterPlural[i], false);
    }
    if (averaged_) swatch(0, "calls, 7-day average", true);
    std::string notes;
    if (gap_count_ > 0)
      notes = "shaded: nights with no entry, drawn at their entry's figures a day";
    if (reset_count_ > 0) {
      notes += std::string(notes.empty() ? "" : "; ") + "dashed red: the counters were reset";
    }
    if (!notes.empty()) out_.push_back(Text("note", "axis", kLeft, plan_.height - 10, 12, notes));
  }

  // What a reader who cannot see the picture is told.
  void Description() {
    const bool active = !points_.empty();
    plan_.title = board_ + ": " +
                  (shown_ == 1 ? kCounterPlural[first_shown_] : std::string("activity")) + ", " +
                  whose_ + (range_.empty() ? "" : ", " + range_);
    std::string desc = "Chart of ";
    bool comma = false;
    for (int i = 0; i < kCounterCount; ++i) {
      if (!what_[static_cast<size_t>(i)]) continue;
      desc += (comma ? ", " : "") + std::string(kCounterPlural[i]);
      comma = true;
    }
    desc += (active ? " " + std::string(PeriodPhrase(period_)) : std::string()) + " for the " +
            whose_ + (range_.empty() ? "" : ", " + range_) + ".";
    if (active && first_shown_ >= 0) {
      const size_t c = static_cast<size_t>(first_shown_);
      const ChartPoint* high = &points_.front();
      for (const ChartPoint& p : points_) {
        // The strict comparison keeps the earliest period when several share the highest value.
        if (p.per_day[c] > high->per_day[c]) high = &p;
      }
      // Sums up the first counter shown and no other. Averages are fractions, so the figures are
      // rounded to whole numbers: 12.5 is told as 13.
      desc += " Highest " + std::string(kCounterPlural[first_shown_]) +
              " a day: " + Grouped(std::llround(high->per_day[c])) + " (" +
              PeriodName(PeriodStart(CivilDayOfNumber(high->start), period_), period_) +
              "); latest: " + Grouped(std::llround(points_.back().per_day[c])) + ".";
    } else {
      desc += " No activity yet.";
    }
    if (gap_count_ > 0) {
      desc += " " + Grouped(gap_count_) + (gap_count_ == 1 ? " gap" : " gaps") +
              " of nights without an entry, shaded.";
    }
    if (reset_count_ > 0) {
      desc += " " + Grouped(reset_count_) + (reset_count_ == 1 ? " reset" : " resets") +
              " of the counters, marked.";
    }
    plan_.description = desc;
  }

  // This and the counters below are references into the caller's objects, which must outlive the
  // planner.
  const std::vector<NodeDay>& days_;
  const ChartCounters& what_;
  ChartPlan plan_;
  // Another name for plan_.shapes in this same object; a copied planner would go on writing to the
  // original's list.
  std::vector<ChartShape>& out_;
  double plot_w_ = 0, plot_h_ = 0, plot_bottom_ = 0;
  DayNumber first_ = 0, last_ = 0;
  Period period_ = Period::kDay;
  std::vector<ChartPoint> points_;
  int shown_ = 0, first_shown_ = -1;
  bool averaged_ = false;
  std::vector<std::array<double, 2>> average_;  // day number, calls a day
  double step_ = 1, top_ = 1, day_w_ = 1;
  int64_t gap_count_ = 0, reset_count_ = 0;
  std::string board_, whose_, range_;
};

}  // namespace

ChartPlan PlanChart(const std::vector<NodeDay>& days, const ChartRequest& request) {
  // The planner lives for this one expression, so the references it holds to both arguments stay
  // valid throughout.
  return ChartPlanner(days, request).Plan();
}

namespace {

// Each shape as SVG, in its colour and with the classes the dark scheme
// styles, written piece by piece into the page or picture (no text joined
// first, none a shape of its own).
void Piece(std::string& out, std::string_view text) { out.append(text); }
void Piece(std::string& out, double v) { AppendNumber(out, v); }
// Pieces are written from left to right: numbers go through AppendNumber, text is copied as it is.
// Nothing is escaped here, so free text such as the board's title has to go through AppendHtmlText
// instead.
template <typename... Pieces>
void Put(std::string& out, const Pieces&... pieces) {
  (Piece(out, pieces), ...);
}

// The colour is written as an attribute, which any matching style rule overrides; that is how the
// "s-" class turns a line to its dark colour. Shapes that are filled carry "f-" instead.
void SvgPath(std::string& out, const ChartShape& s, const std::string& colour) {
  Put(out, "<path class=\"", s.role, " s-", s.tone, "\" fill=\"none\" stroke=\"", colour,
      "\" stroke-width=\"", s.size, "\" stroke-linejoin=\"round\"");
  if (!s.dashes.empty()) {
    out += " stroke-dasharray=\"";
    for (size_t i = 0; i < s.dashes.size(); ++i) {
      if (i != 0) out += ' ';
      AppendNumber(out, s.dashes[i]);
    }
    out += '"';
  }
  out += " d=\"";
  for (size_t i = 0; i < s.points.size(); ++i) {
    // The first point starts the path and the others extend it, as in "M78 410 L116.2 300".
    out += i == 0 ? "M" : " L";
    AppendNumber(out, s.points[i][0]);
    out += ' ';
    AppendNumber(out, s.points[i][1]);
  }
  out += "\"/>\n";
}

void SvgMarker(std::string& out, const ChartShape& s, const std::string& colour) {
  if (s.marker == Marker::kCircle) {
    Put(out, "<circle class=\"", s.role, " f-", s.tone, "\" cx=\"", s.x, "\" cy=\"", s.y, "\" r=\"",
        s.size, "\" fill=\"", colour, "\"/>\n");
    return;
  }
  Put(out, "<polygon class=\"", s.role, " f-", s.tone, "\" points=\"");
  const std::vector<std::array<double, 2>> corners = MarkerOutline(s);
  for (size_t i = 0; i < corners.size(); ++i) {
    if (i != 0) out += ' ';
    Put(out, corners[i][0], ",", corners[i][1]);
  }
  Put(out, "\" fill=\"", colour, "\"/>\n");
}

void SvgText(std::string& out, const ChartShape& s, const std::string& colour) {
  const char* anchor = s.anchor == ChartShape::Anchor::kMiddle ? "middle"
                       : s.anchor == ChartShape::Anchor::kEnd  ? "end"
                                                               : "start";
  Put(out, "<text class=\"", s.role, " f-", s.tone, "\" x=\"", s.x, "\" y=\"", s.y,
      "\" font-size=\"", s.size, "\" text-anchor=\"", anchor, "\" fill=\"", colour, "\"");
  // Has to match the choice of weight in PaintText, or the title would differ between SVG and PNG.
  if (s.role == "title") out += " font-weight=\"bold\"";
  out += ">";
  AppendHtmlText(out, s.text);
  out += "</text>\n";
}

void SvgShape(std::string& out, const ChartShape& s) {
  const std::string colour = s.colour.Hex();
  switch (s.kind) {
    case ChartShape::Kind::kPath:
      SvgPath(out, s, colour);
      break;
    case ChartShape::Kind::kBox:
      Put(out, "<rect class=\"", s.role, " f-", s.tone, "\" x=\"", s.x, "\" y=\"", s.y,
          "\" width=\"", s.w, "\" height=\"", s.h, "\" fill=\"", colour, "\"/>\n");
      break;
    case ChartShape::Kind::kMarker:
      SvgMarker(out, s, colour);
      break;
    case ChartShape::Kind::kText:
      SvgText(out, s, colour);
      break;
  }
}

// A line through `points`, for cairo to stroke or fill.
void TracePoints(const CairoCalls& c, cairo_t* cr,
                 const std::vector<std::array<double, 2>>& points) {
  // cairo drops its path after each stroke or fill, so every shape starts afresh here. An empty
  // list adds nothing to the path.
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      c.move_to(cr, points[i][0], points[i][1]);
    } else {
      c.line_to(cr, points[i][0], points[i][1]);
    }
  }
}

void PaintText(const CairoCalls& c, cairo_t* cr, const ChartShape& s) {
  c.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                     s.role == "title" ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // Face and size must be set before the text is measured, as the extents depend on them.
  c.set_font_size(cr, s.size);
  cairo_text_extents_t e;
  c.text_extents(cr, s.text.c_str(), &e);
  double x = s.x;
  // cairo draws text from its left end, so the anchor is worked out by hand: an advance of 60
  // anchored at 460 starts at 430 when centred and at 400 when it ends there.
  if (s.anchor == ChartShape::Anchor::kMiddle) x -= e.x_advance / 2;
  if (s.anchor == ChartShape::Anchor::kEnd) x -= e.x_advance;
  c.move_to(cr, x, s.y);
  c.show_text(cr, s.text.c_str());
}

void PaintShape(const CairoCalls& c, cairo_t* cr, const ChartShape& s) {
  c.set_source_rgb(cr, s.colour.r, s.colour.g, s.colour.b);
  switch (s.kind) {
    case ChartShape::Kind::kPath:
      // The dash pattern stays in the context from one shape to the next, so it is set for solid
      // paths too; a count of zero turns it off.
      c.set_dash(cr, s.dashes.data(), static_cast<int>(s.dashes.size()), 0);
      c.set_line_width(cr, s.size);
      TracePoints(c, cr, s.points);
      c.stroke(cr);
      break;
    case ChartShape::Kind::kBox:
      c.rectangle(cr, s.x, s.y, s.w, s.h);
      c.fill(cr);
      break;
    case ChartShape::Kind::kMarker:
      if (s.marker == Marker::kCircle) {
        c.arc(cr, s.x, s.y, s.size, 0, 2 * M_PI);
      } else {
        TracePoints(c, cr, MarkerOutline(s));
        c.close_path(cr);
      }
      c.fill(cr);
      break;
    case ChartShape::Kind::kText:
      PaintText(c, cr, s);
      break;
  }
}

}  // namespace

// Used to reserve memory, so a wrong guess costs a reallocation or some spare room, not output.
// 150 shapes with 1000 points in all come to 2048 + 24000 + 14000 = 40048.
size_t ChartSvgBytes(const ChartPlan& plan) {
  // About what a shape and a point take, from a board's charts.
  size_t bytes = 2048 + 160 * plan.shapes.size();
  for (const ChartShape& s : plan.shapes) bytes += 14 * s.points.size();
  return bytes;
}

void AppendChartSvg(std::string& out, const ChartPlan& plan) {
  Put(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", Number(plan.width), "\" height=\"",
      Number(plan.height), "\" viewBox=\"0 0 ", Number(plan.width), " ", Number(plan.height),
      "\" font-family=\"sans-serif\" role=\"img\" aria-labelledby=\"chart-title "
      "chart-desc\">\n<title id=\"chart-title\">");
  AppendHtmlText(out, plan.title);
  out += "</title>\n<desc id=\"chart-desc\">";
  AppendHtmlText(out, plan.description);
  out += "</desc>\n";
  // The dark scheme, when the reader's setting asks for it.
  Put(out,
      "<style>@media (prefers-color-scheme: dark){.f-bg{fill:", HexColour(kDarkScheme.background),
      "}");
  // Each tone gets both a stroke and a fill rule, because a tone such as "c0" colours lines as
  // well as markers and text.
  for (const Tone& t : kTones) {
    Put(out, ".s-", t.name, "{stroke:", HexColour(t.dark), "}.f-", t.name,
        "{fill:", HexColour(t.dark), "}");
  }
  out += "}</style>\n";
  // SVG paints in document order, so the background must come before the shapes.
  Put(out, "<rect class=\"bg f-bg\" width=\"100%\" height=\"100%\" fill=\"",
      HexColour(kLightScheme.background), "\"/>\n");
  for (const ChartShape& s : plan.shapes) SvgShape(out, s);
  out += "</svg>\n";
}

std::string ChartSvg(const ChartPlan& plan) {
  std::string out;
  out.reserve(ChartSvgBytes(plan));
  out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  AppendChartSvg(out, plan);
  return out;
}

// Calls through the table, so the library behind it must still be loaded; the words are copied
// into the returned string.
std::string ChartFailureText(ChartFailure failure, const CairoCalls& c) {
  return c.status_to_string(static_cast<cairo_status_t>(failure.cairo));
}

Result<std::string, ChartFailure> ChartPng(const ChartPlan& plan, const CairoCalls& c) {
  std::string bytes;
  cairo_surface_t* surface = c.image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(plan.width), static_cast<int>(plan.height));
  // cairo reports a failed creation through an object in an error state, not a null pointer, and
  // drawing on one does nothing. That is why one status check after all the drawing is enough.
  cairo_t* cr = c.create(surface);
  const ChartColour background = ColourOf(kLightScheme.background);
  c.set_source_rgb(cr, background.r, background.g, background.b);
  c.paint(cr);
  c.set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const ChartShape& s : plan.shapes) PaintShape(c, cr, s);
  // Read before the context is destroyed, since its status goes with it.
  cairo_status_t status = c.status(cr);
  c.destroy(cr);
  // The PNG is encoded only if the drawing succeeded, so the first error is the one kept.
  if (status == CAIRO_STATUS_SUCCESS) {
    status = c.surface_write_to_png_stream(surface, AppendBytes, &bytes);
  }
  // Released on success and failure alike, ahead of both returns; after a failure the bytes
  // gathered so far are dropped.
  c.surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return ChartFailure{static_cast<int>(status)};
  return bytes;
}

}  // namespace quorvelt
