// The chart's drawing: what the SVG holds (title, description, legend,
// line ends, dates, gaps, resets, the average), the period over long
// ranges, whole-number ticks, and a few pixels of the PNG.
#include "report/chart.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "dos/posix_libraries.h"
#include "report/cairo_calls.h"
#include "report/testing/crafted_history.h"
#include "report/testing/png_picture.h"

namespace quorvelt {
namespace {

// Node 0's calls: a run every night from 1 to 4 December, then a lone day
// on the 7th between two 3-night gaps (the 10th covers 8 to 10), then the
// 11th, and a reset on the 12th.
std::vector<NodeDay> LoneDayBetweenGaps() {
  std::vector<DayTotals> entries;
  struct Night {
    const char* day;
    int32_t calls;
  } nights[] = {{"12/01/26", 1000}, {"12/02/26", 1040}, {"12/03/26", 1070}, {"12/04/26", 1100},
                {"12/07/26", 1190}, {"12/10/26", 1280}, {"12/11/26", 1310}, {"12/12/26", 20}};
  for (const Night& n : nights) entries.push_back(Entry(0, n.day, n.calls, n.calls / 2));
  return Reduced(entries);
}

// The board every night from `first` for `count` nights, 100 calls a day
// and 1 more each 30 days.
std::vector<NodeDay> Nightly(int year, int month, int day, int64_t count) {
  std::vector<DayTotals> entries;
  int32_t calls = 1000;
  const int64_t start = DayNumberOf(year, month, day);
  for (int64_t s = start; s < start + count; ++s) {
    const CivilDay d = CivilDayOfNumber(s);
    calls += 100 + static_cast<int32_t>((s - start) / 30);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    entries.push_back(Entry(0, text, calls, calls / 3));
  }
  return Reduced(entries);
}

struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
};

// The SVG's elements whose class starts with `role`, in order.
std::vector<Element> OfClass(const std::string& svg, const std::string& role) {
  std::vector<Element> out;
  static const std::regex element(R"re(<(\w+) ([^>]*?)/?>(([^<]*)</\w+>)?)re");
  static const std::regex attribute(R"re((\w[\w-]*)="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    Element e{(*it)[1], {}, (*it)[4]};
    const std::string attrs = (*it)[2];
    for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      e.attributes[(*a)[1]] = (*a)[2];
    }
    const std::string& c = e.attributes["class"];
    if (c.substr(0, c.find(' ')) == role) out.push_back(e);
  }
  return out;
}

double At(const Element& e, const char* name) { return std::stod(e.attributes.at(name)); }
std::string Attribute(const Element& e, const char* name) {
  auto it = e.attributes.find(name);
  return it == e.attributes.end() ? "" : it->second;
}
std::vector<std::string> Texts(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const Element& e : elements) out.push_back(e.text);
  return out;
}
size_t PointsOf(const Element& path) {
  const std::string d = Attribute(path, "d");
  return static_cast<size_t>(std::count(d.begin(), d.end(), 'L')) + 1;
}

ChartPlan Plan(const std::vector<NodeDay>& days, const ChartCounters& what) {
  ChartRequest request;
  request.what = what;
  return PlanChart(days, request);
}

constexpr double kPlotLeft = 78, kPlotWidth = 960 - 78 - 118, kPlotTop = 100, kPlotHeight = 310;

TEST(Chart, TheSvgSaysWhatItShows) {
  const std::vector<NodeDay> days = LoneDayBetweenGaps();
  ChartRequest request;
  request.what = {true, false, true, false};
  request.board = "The Test Board \x84";  // code page 437: a-umlaut
  request.node = 0;
  const std::string svg = ChartSvg(PlanChart(days, request));
  // Title and description first, for readers who cannot see it.
  EXPECT_NE(svg.find("role=\"img\" aria-labelledby=\"chart-title chart-desc\""), std::string::npos);
  EXPECT_NE(svg.find("<title id=\"chart-title\">The Test Board \xc3\xa4: activity, whole board, "
                     "2026-12-01 to 2026-12-12</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<desc id=\"chart-desc\">Chart of calls, downloads each day for the whole "
                     "board, 2026-12-01 to 2026-12-12. Highest calls a day: 40 (2026-12-02); "
                     "latest: 20. 2 gaps of nights without an entry, shaded. 1 reset of the "
                     "counters, marked.</desc>"),
            std::string::npos)
      << svg.substr(0, 800);
  EXPECT_EQ(Texts(OfClass(svg, "title")), std::vector<std::string>{"The Test Board \xc3\xa4"});
  EXPECT_EQ(Texts(OfClass(svg, "subtitle")),
            std::vector<std::string>{"whole board, 2026-12-01 to 2026-12-12, each day"});
  EXPECT_EQ(Texts(OfClass(svg, "axis-title")), (std::vector<std::string>{"count a day", "day"}));
  // The legend: each line's sample in its colour and dashes, and its name;
  // the same names at the lines' ends, right of the plot.
  EXPECT_EQ(Texts(OfClass(svg, "label")), (std::vector<std::string>{"calls", "downloads"}));
  std::vector<Element> swatches = OfClass(svg, "swatch");
  ASSERT_EQ(swatches.size(), 4u);  // a line and a marker each
  EXPECT_EQ(Attribute(swatches[0], "stroke"), "#00758a");
  EXPECT_EQ(Attribute(swatches[0], "stroke-dasharray"), "");
  EXPECT_EQ(swatches[1].tag, "circle");
  EXPECT_EQ(Attribute(swatches[2], "stroke"), "#2e7d32");
  EXPECT_EQ(Attribute(swatches[2], "stroke-dasharray"), "2 3");
  EXPECT_EQ(swatches[3].tag, "polygon");
  {
    // Its corners as "x,y" pairs, one space between.
    std::istringstream corners(Attribute(swatches[3], "points"));
    std::string corner;
    int count = 0;
    while (std::getline(corners, corner, ' ')) {
      double x = 0, y = 0;
      char comma = 0, rest = 0;
      EXPECT_EQ(std::sscanf(corner.c_str(), "%lf%c%lf%c", &x, &comma, &y, &rest), 3) << corner;
      EXPECT_EQ(comma, ',') << corner;
      ++count;
    }
    EXPECT_GE(count, 3);
  }
  std::vector<Element> ends = OfClass(svg, "end-label");
  ASSERT_EQ(ends.size(), 2u);
  for (const Element& e : ends) EXPECT_GT(At(e, "x"), kPlotLeft + kPlotWidth);
  EXPECT_GE(std::abs(At(ends[0], "y") - At(ends[1], "y")), 14);  // never on one another
  // Dates left to right over their ticks, the last day labelled.
  std::vector<Element> dates = OfClass(svg, "date"), ticks = OfClass(svg, "tick");
  ASSERT_GE(dates.size(), 3u);
  EXPECT_EQ(dates.front().text, "2026-12-01");
  EXPECT_EQ(dates.back().text, "2026-12-12");
  EXPECT_EQ(Attribute(dates.back(), "text-anchor"), "end");
  std::set<std::string> distinct;
  for (size_t i = 0; i < dates.size(); ++i) {
    distinct.insert(dates[i].text);
    if (i > 0) {
      EXPECT_GT(At(dates[i], "x"), At(dates[i - 1], "x"));
    }
    bool over_a_tick = false;
    for (const Element& t : ticks) {
      over_a_tick =
          over_a_tick || Attribute(t, "d").find("M" + Attribute(dates[i], "x") + " ") == 0;
    }
    EXPECT_TRUE(over_a_tick) << dates[i].text;
  }
  EXPECT_EQ(distinct.size(), dates.size());
  // The gaps shaded: the 5th and 6th, the 8th and 9th, two days wide each.
  const double day_w = kPlotWidth / 12;
  std::vector<Element> gaps = OfClass(svg, "gap");
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_NEAR(At(gaps[0], "x"), kPlotLeft + 4 * day_w, 0.1);
  EXPECT_NEAR(At(gaps[0], "width"), 2 * day_w, 0.1);
  EXPECT_NEAR(At(gaps[1], "x"), kPlotLeft + 7 * day_w, 0.1);
  // The 7th's 90 calls over three days: 30 a day on the 5th, 6th and 7th.
  std::vector<Element> lines = OfClass(svg, "line");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(PointsOf(lines[0]), 11u);                               // the 2nd to the 12th
  const double y_of_30 = kPlotTop + kPlotHeight * (1 - 30.0 / 40);  // values to 40
  char flat[64];
  std::snprintf(flat, sizeof flat, " L%.1f %.1f", kPlotLeft + 4.5 * day_w, y_of_30);
  std::string wanted = flat;
  for (const char* cut : {".0 ", ".0"}) {
    if (size_t at = wanted.find(cut); at != std::string::npos && cut[2] == ' ') {
      wanted.replace(at, 3, " ");
    }
  }
  EXPECT_NE(Attribute(lines[0], "d").find(wanted.substr(0, wanted.find(' ', 2))), std::string::npos)
      << Attribute(lines[0], "d") << " has no x of the 5th";
  // The reset of the 12th, and what shading and dashed red mean.
  std::vector<Element> resets = OfClass(svg, "reset");
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_NEAR(At(resets[1], "x"), kPlotLeft + 11.5 * day_w + 3, 0.6);
  EXPECT_EQ(Texts(OfClass(svg, "note")),
            std::vector<std::string>{"shaded: nights with no entry, drawn at their entry's "
                                     "figures a day; dashed red: the counters were reset"});
  // A dark scheme for readers who ask for one.
  EXPECT_NE(svg.find("@media (prefers-color-scheme: dark){.f-bg{fill:#1b1b1f}"), std::string::npos);
  EXPECT_NE(svg.find(".s-c2{stroke:#7ccf6e}"), std::string::npos);
}

TEST(Chart, LongRangesAreDrawnByWeekMonthOrYear) {
  struct Case {
    const char* name;
    std::vector<NodeDay> days;
    bool by_given;
    Period by;
    const char* subtitle;
    const char* axis;
    size_t points;
    std::vector<std::string> dates;
    const char* highest;  // the description's busiest point: the period, not its first day
  } cases[] = {
      {"a year: weeks",
       Nightly(2025, 12, 22, 365),
       false,
       Period::kDay,
       "whole board, 2025-12-22 to 2026-12-21, by week, a day on average",
       "calls a day, averaged by week",
       53,  // Monday 22 December 2025 to Monday 21 December 2026
       {"2026-01", "2026-03", "2026-05", "2026-07", "2026-09", "2026-11", "2026-12-21"},
       "2026-W52"},
      {"thirty years: years",
       Nightly(1996, 12, 22, 10957),
       false,
       Period::kDay,
       "whole board, 1996-12-22 to 2026-12-21, by year, a day on average",
       "calls a day, averaged by year",
       31,
       // 2025 is marked, but too near the last day for a label.
       {"2000", "2005", "2010", "2015", "2020", "2026-12-21"},
       "2026"},
      {"thirty years by month, asked for",
       Nightly(1996, 12, 22, 10957),
       true,
       Period::kMonth,
       "whole board, 1996-12-22 to 2026-12-21, by month, a day on average",
       "calls a day, averaged by month",
       361,
       {"2000", "2005", "2010", "2015", "2020", "2026-12-21"},
       "2026-12"},
      {"ninety days: each day",
       Nightly(2026, 9, 23, 90),
       false,
       Period::kDay,
       "whole board, 2026-09-23 to 2026-12-21, each day",
       "calls a day",
       89,
       {"2026-09-28", "2026-10-12", "2026-10-26", "2026-11-09", "2026-11-23", "2026-12-07",
        "2026-12-21"},
       "2026-11-22"},  // the first of the last 30 days' equal figures
  };
  for (const Case& c : cases) {
    ChartRequest request;
    request.what = {true, false, false, false};
    request.by_given = c.by_given;
    request.by = c.by;
    const std::string svg = ChartSvg(PlanChart(c.days, request));
    EXPECT_EQ(Texts(OfClass(svg, "subtitle")), std::vector<std::string>{c.subtitle}) << c.name;
    EXPECT_EQ(Texts(OfClass(svg, "axis-title")).front(), c.axis) << c.name;
    std::vector<Element> lines = OfClass(svg, "line");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(PointsOf(lines[0]), c.points) << c.name;
    EXPECT_EQ(Texts(OfClass(svg, "date")), c.dates) << c.name;
    const size_t high = svg.find("Highest calls a day: ");
    ASSERT_NE(high, std::string::npos) << c.name;
    const size_t open = svg.find('(', high), close = svg.find(')', open);
    EXPECT_EQ(svg.substr(open + 1, close - open - 1), c.highest) << c.name;
    // Markers along the line, not on every point of a long one.
    EXPECT_LE(OfClass(svg, "mark").size(), 26u) << c.name;
    EXPECT_GE(OfClass(svg, "mark").size(), std::min<size_t>(c.points, 12)) << c.name;
  }
}

TEST(Chart, TheDailyChartHasASevenDayAverage) {
  const std::string svg = ChartSvg(Plan(Nightly(2026, 11, 1, 30), {true, true, false, false}));
  std::vector<Element> average = OfClass(svg, "average");
  ASSERT_EQ(average.size(), 1u);
  EXPECT_EQ(PointsOf(average[0]), 29u);
  EXPECT_EQ(Attribute(average[0], "stroke-width"), "3.5");
  EXPECT_EQ(Attribute(OfClass(svg, "line")[0], "stroke-width"), "1.5");
  EXPECT_EQ(Texts(OfClass(svg, "label")),
            (std::vector<std::string>{"calls", "messages", "calls, 7-day average"}));
  // Too few days, or calls not drawn: no average.
  EXPECT_TRUE(
      OfClass(ChartSvg(Plan(Nightly(2026, 11, 1, 14), {true, true, false, false})), "average")
          .empty());
  EXPECT_TRUE(
      OfClass(ChartSvg(Plan(Nightly(2026, 11, 1, 30), {false, true, false, false})), "average")
          .empty());
}

TEST(Chart, OneDaySaysSo) {
  const std::string svg =
      ChartSvg(Plan(Reduced({Entry(0, "12/21/26", 500, 50)}), {true, true, true, true}));
  EXPECT_EQ(Texts(OfClass(svg, "note")),
            std::vector<std::string>{"One day so far (2026-12-21): no activity yet"});
  EXPECT_EQ(Texts(OfClass(svg, "date")), std::vector<std::string>{"2026-12-21"});
  EXPECT_NE(svg.find(">Chart of calls, messages, downloads, uploads for the whole board, "
                     "2026-12-21. No activity yet.</desc>"),
            std::string::npos)
      << svg;
  EXPECT_TRUE(OfClass(svg, "line").empty());
}

TEST(Chart, TicksAreWholeNumbersForSmallFigures) {
  for (int32_t most : {1, 2, 3, 4, 7, 12, 99, 1000, 25000}) {
    const std::vector<NodeDay> days =
        Reduced({Entry(0, "12/01/26", 0, 0), Entry(0, "12/02/26", most, 0),
                 Entry(0, "12/03/26", 2 * most, 0)});
    std::vector<Element> values =
        OfClass(ChartSvg(Plan(days, {true, false, false, false})), "value");
    ASSERT_GE(values.size(), 2u) << most;
    int64_t step = 0, previous = -1;
    for (const Element& v : values) {
      ASSERT_TRUE(std::regex_match(v.text, std::regex("[0-9]{1,3}(,[0-9]{3})*")))
          << most << ": " << v.text;
      std::string digits = v.text;
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      const int64_t n = std::stoll(digits);
      if (previous >= 0) {
        if (step == 0) step = n - previous;
        EXPECT_EQ(n - previous, step) << most;
      }
      previous = n;
    }
    EXPECT_GE(step, 1) << most;
    EXPECT_EQ(values.front().text, "0");
    EXPECT_GE(previous, most) << most;
    EXPECT_LE(values.size(), 11u) << most;
  }
}

// The system's cairo, as the program loads it.
LoadedCairo SystemCairo() {
  PosixLibraries libraries;
  Result<LoadedCairo, LibraryFailure> cairo = LoadCairo(libraries);
  EXPECT_TRUE(cairo.ok()) << CairoFailureText(cairo.status());
  return std::move(cairo).value();
}

TEST(Chart, ThePngIsDrawnWhereThePlanSays) {
  const std::vector<NodeDay> days = LoneDayBetweenGaps();
  const ChartPlan plan = Plan(days, {true, false, true, false});
  const LoadedCairo cairo = SystemCairo();
  const Result<std::string, ChartFailure> png = ChartPng(plan, cairo.calls);
  ASSERT_TRUE(png.ok()) << ChartFailureText(png.status(), cairo.calls);
  cairo_surface_t* picture = PictureFromPng(*png);
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(picture), 960);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 480);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  auto colour = [&](double x, double y) {
    const unsigned char* p =
        data + static_cast<int>(y) * stride + static_cast<int>(x) * 4;  // B, G, R, unused
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", p[2], p[1], p[0]);
    return std::string(hex);
  };
  EXPECT_EQ(colour(2, 2), "#ffffff");
  int markers = 0, gaps = 0;
  for (const ChartShape& s : plan.shapes) {
    if (s.kind == ChartShape::Kind::kMarker) {
      ++markers;
      EXPECT_EQ(colour(s.x, s.y), s.colour.Hex()) << s.role;
    }
    if (s.role == "gap") {
      ++gaps;
      EXPECT_EQ(colour(s.x + 2, s.y + 3), "#e8e8e8");
    }
  }
  EXPECT_GE(markers, 4);
  EXPECT_EQ(gaps, 2);
  cairo_surface_destroy(picture);
}

// A picture cairo will not make is a failure that keeps cairo's own number,
// worded by cairo, and no bytes.
TEST(Chart, APngCairoRefusesIsAFailureInCairosWords) {
  ChartPlan plan = Plan(LoneDayBetweenGaps(), {true, true, true, true});
  plan.width = 1e6;  // past the largest surface cairo makes
  const LoadedCairo cairo = SystemCairo();
  const Result<std::string, ChartFailure> png = ChartPng(plan, cairo.calls);
  ASSERT_FALSE(png.ok());
  EXPECT_EQ(png.status().cairo, CAIRO_STATUS_INVALID_SIZE);
  EXPECT_EQ(ChartFailureText(png.status(), cairo.calls),
            cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE));
  EXPECT_EQ(*png, "");
}

}  // namespace
}  // namespace quorvelt
