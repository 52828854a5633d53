#include "report/chart.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/rollup.h"

namespace quorvelt {

namespace {

constexpr double kLeft = 70, kRight = 40, kTop = 48, kBottom = 72;
const ChartColour kInk{0.1, 0.1, 0.1}, kAxis{0.2, 0.2, 0.2}, kGrid{0.88, 0.88, 0.88},
    kReset{0.8, 0.1, 0.1};
const char* const kNames[4] = {"calls", "messages", "downloads", "uploads"};

int64_t CounterOf(const Counters& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}

// A round step of at least 1 for about `ticks` divisions of 0..top: the
// counters are whole numbers.
double NiceStep(double top, int ticks) {
  double raw = std::max(top / ticks, 1.0);
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

ChartShape Path(std::string role, ChartColour colour, double width,
                std::vector<std::array<double, 2>> points, bool dashed = false) {
  ChartShape s;
  s.kind = ChartShape::Kind::kPath;
  s.role = std::move(role);
  s.colour = colour;
  s.size = width;
  s.points = std::move(points);
  s.dashed = dashed;
  return s;
}

ChartShape Text(std::string role, ChartColour colour, double x, double y, double size,
                std::string text, ChartShape::Anchor anchor = ChartShape::Anchor::kStart) {
  ChartShape s;
  s.kind = ChartShape::Kind::kText;
  s.role = std::move(role);
  s.colour = colour;
  s.x = x;
  s.y = y;
  s.size = size;
  s.text = std::move(text);
  s.anchor = anchor;
  return s;
}

ChartShape Box(std::string role, ChartColour colour, double x, double y, double w, double h) {
  ChartShape s;
  s.kind = ChartShape::Kind::kBox;
  s.role = std::move(role);
  s.colour = colour;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  return s;
}

ChartShape Dot(std::string role, ChartColour colour, double x, double y, double radius) {
  ChartShape s;
  s.kind = ChartShape::Kind::kDot;
  s.role = std::move(role);
  s.colour = colour;
  s.x = x;
  s.y = y;
  s.size = radius;
  return s;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string ChartColour::Hex() const {
  char text[8];
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return text;
}

ChartColour SeriesColour(int counter) {
  constexpr ChartColour kColours[4] = {
      {0.0, 0.6, 0.7}, {0.85, 0.65, 0.0}, {0.2, 0.7, 0.2}, {0.75, 0.3, 0.75}};
  return kColours[counter & 3];
}

ChartPlan PlanChart(const std::vector<NodeDay>& days, const ChartCounters& what) {
  ChartPlan plan;
  std::vector<ChartShape>& out = plan.shapes;
  const double plot_w = plan.width - kLeft - kRight, plot_h = plan.height - kTop - kBottom;
  const int64_t first = days.empty() ? 0 : days.front().day.serial;
  const int64_t last = days.empty() ? 1 : std::max(days.back().day.serial, first + 1);
  // Each day's figure: its calls (or other counter) a day of its span.
  auto value_of = [](const NodeDay& d, int i) {
    return DailyAverage(CounterOf(d.activity, i), std::max<int64_t>(d.span_days, 1));
  };
  double most = 1;
  bool active = false, gaps = false, resets = false;
  for (const NodeDay& d : days) {
    if (d.first) continue;
    active = true;
    gaps = gaps || d.span_days > 1;
    resets = resets || d.reset;
    for (int i = 0; i < 4; ++i) {
      if (what[i]) most = std::max(most, value_of(d, i));
    }
  }
  const double step = NiceStep(most, 5);
  const double top = std::ceil(most / step) * step;
  auto x_of = [&](int64_t serial) {
    return kLeft + plot_w * static_cast<double>(serial - first) / static_cast<double>(last - first);
  };
  auto y_of = [&](double v) { return kTop + plot_h * (1.0 - v / top); };

  // Grid and the value axis: whole numbers.
  for (double v = 0; v <= top + step / 2; v += step) {
    const double y = std::round(y_of(v)) + 0.5;
    out.push_back(Path("grid", kGrid, 1, {{kLeft, y}, {kLeft + plot_w, y}}));
    out.push_back(
        Text("value", kAxis, kLeft - 8, y_of(v) + 4, 12, Number(v), ChartShape::Anchor::kEnd));
  }
  // The date axis: about six dates, each with its tick.
  const double axis_y = kTop + plot_h + 0.5;
  out.push_back(Path("axis", kAxis, 1, {{kLeft, axis_y}, {kLeft + plot_w, axis_y}}));
  const int64_t span = days.size() <= 1 ? 0 : last - first;
  const int64_t every = std::max<int64_t>(1, (span + 5) / 6);
  for (int64_t s = first; s <= first + span; s += every) {
    const double x = std::round(x_of(s)) + 0.5;
    out.push_back(Path("tick", kAxis, 1, {{x, kTop + plot_h}, {x, kTop + plot_h + 5}}));
    out.push_back(Text("date", kAxis, x, kTop + plot_h + 20, 12, IsoDate(ReportDayFromSerial(s)),
                       ChartShape::Anchor::kMiddle));
  }
  // Resets: a line down the plot on the day.
  for (const NodeDay& d : days) {
    if (!d.reset) continue;
    const double x = std::round(x_of(d.day.serial)) + 0.5;
    out.push_back(Path("reset", kReset, 1, {{x, kTop}, {x, kTop + plot_h}}, true));
    out.push_back(Text("reset", kReset, x + 3, kTop + 12, 11, "reset"));
  }
  // One line per counter; a gap's stretch dashed at its calls a day; a
  // day whose line has no neighbour gets a mark.
  for (int i = 0; i < 4; ++i) {
    if (!what[i]) continue;
    const ChartColour colour = SeriesColour(i);
    std::vector<std::array<double, 2>> run;
    auto end_run = [&] {
      if (run.size() == 1) out.push_back(Dot("mark", colour, run[0][0], run[0][1], 3));
      if (run.size() > 1) out.push_back(Path("line", colour, 2, run));
      run.clear();
    };
    for (const NodeDay& d : days) {
      if (d.first) continue;
      const double x = x_of(d.day.serial), y = y_of(value_of(d, i));
      if (d.span_days > 1) {
        std::vector<std::array<double, 2>> stretch;
        if (!run.empty()) stretch.push_back(run.back());
        stretch.push_back({x_of(std::max(first, d.day.serial - d.span_days + 1)), y});
        stretch.push_back({x, y});
        end_run();
        out.push_back(Path("gap", colour, 2, stretch, true));
      }
      run.push_back({x, y});
    }
    end_run();
  }
  if (!active) {
    const std::string day = days.empty() ? "" : " (" + IsoDate(days.back().day) + ")";
    out.push_back(Text("note", kInk, kLeft + plot_w / 2, kTop + plot_h / 2, 15,
                       "One day so far" + day + ": no activity yet", ChartShape::Anchor::kMiddle));
  }
  // Title, legend and what the marks mean.
  out.push_back(Text("title", kInk, kLeft, 28, 15, "Daily activity"));
  double x = kLeft + 160;
  for (int i = 0; i < 4; ++i) {
    if (!what[i]) continue;
    out.push_back(Box("legend", SeriesColour(i), x, 18, 14, 10));
    out.push_back(Text("label", kInk, x + 20, 28, 12, kNames[i]));
    x += 110;
  }
  std::string notes;
  if (gaps) notes = "dashed: nights without a run, at the calls a day over them";
  if (resets) notes += std::string(notes.empty() ? "" : "; ") + "red: the counters were reset";
  if (!notes.empty()) out.push_back(Text("note", kAxis, kLeft, plan.height - 14, 11, notes));
  return plan;
}

std::string ChartSvg(const ChartPlan& plan) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(plan.width) +
         "\" height=\"" + Number(plan.height) + "\" viewBox=\"0 0 " + Number(plan.width) + " " +
         Number(plan.height) + "\" font-family=\"sans-serif\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  for (const ChartShape& s : plan.shapes) {
    const std::string colour = s.colour.Hex();
    switch (s.kind) {
      case ChartShape::Kind::kPath: {
        out += "<path class=\"" + s.role + "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"" + Number(s.size) + "\" stroke-linejoin=\"round\"";
        if (s.dashed) out += " stroke-dasharray=\"6 4\"";
        out += " d=\"";
        for (size_t i = 0; i < s.points.size(); ++i) {
          out += (i == 0 ? "M" : " L") + Number(s.points[i][0]) + " " + Number(s.points[i][1]);
        }
        out += "\"/>\n";
        break;
      }
      case ChartShape::Kind::kBox:
        out += "<rect class=\"" + s.role + "\" x=\"" + Number(s.x) + "\" y=\"" + Number(s.y) +
               "\" width=\"" + Number(s.w) + "\" height=\"" + Number(s.h) + "\" fill=\"" + colour +
               "\"/>\n";
        break;
      case ChartShape::Kind::kDot:
        out += "<circle class=\"" + s.role + "\" cx=\"" + Number(s.x) + "\" cy=\"" + Number(s.y) +
               "\" r=\"" + Number(s.size) + "\" fill=\"" + colour + "\"/>\n";
        break;
      case ChartShape::Kind::kText: {
        const char* anchor = s.anchor == ChartShape::Anchor::kMiddle ? "middle"
                             : s.anchor == ChartShape::Anchor::kEnd  ? "end"
                                                                     : "start";
        out += "<text class=\"" + s.role + "\" x=\"" + Number(s.x) + "\" y=\"" + Number(s.y) +
               "\" font-size=\"" + Number(s.size) + "\" text-anchor=\"" + anchor + "\" fill=\"" +
               colour + "\">";
        AppendEscaped(out, s.text);
        out += "</text>\n";
        break;
      }
    }
  }
  out += "</svg>\n";
  return out;
}

bool ChartPng(const ChartPlan& plan, std::string* bytes, std::string* error) {
  bytes->clear();
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(plan.width), static_cast<int>(plan.height));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const ChartShape& s : plan.shapes) {
    cairo_set_source_rgb(cr, s.colour.r, s.colour.g, s.colour.b);
    switch (s.kind) {
      case ChartShape::Kind::kPath: {
        const double dash[2] = {6, 4};
        cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
        cairo_set_line_width(cr, s.size);
        for (size_t i = 0; i < s.points.size(); ++i) {
          if (i == 0) {
            cairo_move_to(cr, s.points[i][0], s.points[i][1]);
          } else {
            cairo_line_to(cr, s.points[i][0], s.points[i][1]);
          }
        }
        cairo_stroke(cr);
        break;
      }
      case ChartShape::Kind::kBox:
        cairo_rectangle(cr, s.x, s.y, s.w, s.h);
        cairo_fill(cr);
        break;
      case ChartShape::Kind::kDot:
        cairo_arc(cr, s.x, s.y, s.size, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
      case ChartShape::Kind::kText: {
        cairo_set_font_size(cr, s.size);
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.text.c_str(), &e);
        double x = s.x;
        if (s.anchor == ChartShape::Anchor::kMiddle) x -= e.x_advance / 2;
        if (s.anchor == ChartShape::Anchor::kEnd) x -= e.x_advance;
        cairo_move_to(cr, x, s.y);
        cairo_show_text(cr, s.text.c_str());
        break;
      }
    }
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, AppendBytes, bytes);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

bool DrawChart(const std::vector<NodeDay>& days, const ChartCounters& what, ChartFormat format,
               std::string* bytes, std::string* error) {
  const ChartPlan plan = PlanChart(days, what);
  if (format == ChartFormat::kSvg) {
    *bytes = ChartSvg(plan);
    return true;
  }
  return ChartPng(plan, bytes, error);
}

}  // namespace quorvelt
