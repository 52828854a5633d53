// The chart's drawing: the SVG's structure (legend, dates, ticks, marks,
// gaps, resets), whole-number ticks for small figures, and a few pixels of
// the PNG.
#include "report/chart.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "report/testing/crafted_history.h"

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

struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
};

// The SVG's elements of one class, in order.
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
    if (e.attributes["class"] == role) out.push_back(e);
  }
  return out;
}

double At(const Element& e, const char* name) { return std::stod(e.attributes.at(name)); }
std::string Attribute(const Element& e, const char* name) {
  auto it = e.attributes.find(name);
  return it == e.attributes.end() ? "" : it->second;
}

TEST(Chart, TheSvgHasItsParts) {
  const std::vector<NodeDay> days = LoneDayBetweenGaps();
  const std::string svg = ChartSvg(PlanChart(days, {true, false, true, false}));
  // A legend square per counter drawn, in its colour, on the picture.
  std::vector<Element> legend = OfClass(svg, "legend");
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].attributes["fill"], "#0099b3");
  EXPECT_EQ(legend[1].attributes["fill"], "#33b333");
  for (const Element& e : legend) {
    EXPECT_GE(At(e, "x"), 0);
    EXPECT_GE(At(e, "y"), 0);
    EXPECT_LE(At(e, "x") + At(e, "width"), 960);
    EXPECT_LE(At(e, "y") + At(e, "height"), 440);
    EXPECT_GT(At(e, "width"), 4);
  }
  std::vector<Element> labels = OfClass(svg, "label");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "calls");
  EXPECT_EQ(labels[1].text, "downloads");
  // Dates from the first day on, each over a tick of the axis, left to right.
  std::vector<Element> dates = OfClass(svg, "date"), ticks = OfClass(svg, "tick");
  ASSERT_GE(dates.size(), 3u);
  ASSERT_EQ(ticks.size(), dates.size());
  EXPECT_EQ(dates.front().text, "2026-12-01");
  std::set<std::string> distinct;
  for (size_t i = 0; i < dates.size(); ++i) {
    distinct.insert(dates[i].text);
    if (i > 0) {
      EXPECT_GT(At(dates[i], "x"), At(dates[i - 1], "x"));
    }
    EXPECT_NE(Attribute(ticks[i], "d").find("M" + Attribute(dates[i], "x") + " "),
              std::string::npos);
    EXPECT_LE(At(dates[i], "x"), 960 - 35);  // room for half a date
  }
  EXPECT_EQ(distinct.size(), dates.size());
  // The lone day: a mark for each counter, at its place; the days beside
  // it dashed at their calls a day.
  std::vector<Element> marks = OfClass(svg, "mark");
  ASSERT_EQ(marks.size(), 2u);
  const double x_of_7th = 70 + 850.0 * 6 / 11;  // 1 to 12 December across 850 pixels
  for (const Element& m : marks) EXPECT_NEAR(At(m, "cx"), x_of_7th, 0.1);
  EXPECT_EQ(marks[0].attributes["fill"], "#0099b3");
  std::vector<Element> gaps = OfClass(svg, "gap");
  ASSERT_EQ(gaps.size(), 4u);  // two per counter
  for (const Element& g : gaps) EXPECT_EQ(Attribute(g, "stroke-dasharray"), "6 4");
  // The 7th's 90 calls over 3 days: a flat stretch at 30 from the 5th.
  const double y_of_30 = 48 + 320 * (1 - 30.0 / 40);  // ticks to 40 for a top of 30
  const double x_of_5th = 70 + 850.0 * 4 / 11;
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string t = text;
    if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
    return t;
  };
  const std::string flat = " L" + number(x_of_5th) + " " + number(y_of_30) + " L" +
                           number(x_of_7th) + " " + number(y_of_30);
  EXPECT_NE(gaps[0].attributes["d"].find(flat), std::string::npos)
      << gaps[0].attributes["d"] << " has no" << flat;
  // The reset of the 12th, and the note of what dashes and red mean.
  std::vector<Element> resets = OfClass(svg, "reset");
  ASSERT_EQ(resets.size(), 2u);  // the line and its word
  EXPECT_EQ(resets[1].text, "reset");
  std::vector<Element> notes = OfClass(svg, "note");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].text.find("dashed: nights without a run"), std::string::npos);
  EXPECT_NE(notes[0].text.find("red: the counters were reset"), std::string::npos);
}

TEST(Chart, TicksAreWholeNumbersForSmallFigures) {
  for (int32_t most : {1, 2, 3, 4, 7, 12, 99, 1000}) {
    const std::vector<NodeDay> days = Reduced(
        {Entry(0, "12/01/26", 0, 0), Entry(0, "12/02/26", most, 0), Entry(0, "12/03/26", most, 0)});
    std::vector<Element> values =
        OfClass(ChartSvg(PlanChart(days, {true, false, false, false})), "value");
    ASSERT_GE(values.size(), 2u) << most;
    int64_t step = 0, previous = -1;
    for (const Element& v : values) {
      ASSERT_TRUE(std::regex_match(v.text, std::regex("[0-9]+"))) << most << ": " << v.text;
      const int64_t n = std::stoll(v.text);
      if (previous >= 0) {
        if (step == 0) {
          step = n - previous;
        }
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

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* in = static_cast<std::string_view*>(closure);
  if (in->size() < length) return CAIRO_STATUS_READ_ERROR;
  std::copy(in->begin(), in->begin() + length, data);
  in->remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(Chart, ThePngIsDrawnWhereThePlanSays) {
  const std::vector<NodeDay> days = LoneDayBetweenGaps();
  const ChartPlan plan = PlanChart(days, {true, false, true, false});
  std::string bytes, error;
  ASSERT_TRUE(ChartPng(plan, &bytes, &error)) << error;
  std::string_view in = bytes;
  cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(ReadBytes, &in);
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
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
  int squares = 0, marks = 0;
  for (const ChartShape& s : plan.shapes) {
    if (s.role == "legend") {
      ++squares;
      EXPECT_EQ(colour(s.x + s.w / 2, s.y + s.h / 2), s.colour.Hex()) << "legend";
    }
    if (s.role == "mark") {
      ++marks;
      EXPECT_EQ(colour(s.x, s.y), s.colour.Hex()) << "mark";
    }
  }
  EXPECT_EQ(squares, 2);
  EXPECT_EQ(marks, 2);
  cairo_surface_destroy(picture);
}

}  // namespace
}  // namespace quorvelt
