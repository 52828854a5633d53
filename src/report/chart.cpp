#include "report/chart.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace quorvelt {

namespace {

constexpr double kWidth = 960, kHeight = 440;
constexpr double kLeft = 70, kRight = 24, kTop = 48, kBottom = 60;

struct Series {
  const char* name;
  double r, g, b;
};
// The DOS palette's cyan, yellow, light green and light magenta: the
// bulletin's own colours.
constexpr Series kSeries[4] = {{"calls", 0.0, 0.6, 0.7},
                               {"messages", 0.85, 0.65, 0.0},
                               {"downloads", 0.2, 0.7, 0.2},
                               {"uploads", 0.75, 0.3, 0.75}};

int64_t CounterOf(const Counters& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A round step for about `ticks` divisions of 0..top.
double NiceStep(double top, int ticks) {
  double raw = top / ticks;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

void Draw(cairo_t* cr, const std::vector<NodeDay>& days, const ChartCounters& what) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);

  int64_t first = days.empty() ? 0 : days.front().day.serial;
  int64_t last = days.empty() ? 1 : std::max(days.back().day.serial, first + 1);
  int64_t most = 1;
  for (const NodeDay& d : days) {
    if (d.first) continue;
    for (int i = 0; i < 4; ++i) {
      if (what[i]) most = std::max(most, CounterOf(d.activity, i));
    }
  }
  const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
  const double step = NiceStep(static_cast<double>(most), 5);
  const double top = std::ceil(static_cast<double>(most) / step) * step;
  auto x_of = [&](int64_t serial) {
    return kLeft + plot_w * static_cast<double>(serial - first) / static_cast<double>(last - first);
  };
  auto y_of = [&](double v) { return kTop + plot_h * (1.0 - v / top); };

  // Grid and the value axis.
  cairo_set_line_width(cr, 1);
  for (double v = 0; v <= top + step / 2; v += step) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, kLeft, std::round(y_of(v)) + 0.5);
    cairo_line_to(cr, kLeft + plot_w, std::round(y_of(v)) + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    std::string label = std::to_string(static_cast<long long>(v));
    cairo_text_extents_t e;
    cairo_text_extents(cr, label.c_str(), &e);
    cairo_move_to(cr, kLeft - 8 - e.width, y_of(v) + e.height / 2);
    cairo_show_text(cr, label.c_str());
  }
  // The date axis: about six dates.
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_move_to(cr, kLeft, kTop + plot_h + 0.5);
  cairo_line_to(cr, kLeft + plot_w, kTop + plot_h + 0.5);
  cairo_stroke(cr);
  const int64_t span = last - first;
  const int64_t every = std::max<int64_t>(1, (span + 5) / 6);
  for (int64_t s = first; s <= last; s += every) {
    std::string label = IsoDate(ReportDayFromSerial(s));
    cairo_text_extents_t e;
    cairo_text_extents(cr, label.c_str(), &e);
    double x = x_of(s);
    cairo_move_to(cr, x + 0.5, kTop + plot_h);
    cairo_line_to(cr, x + 0.5, kTop + plot_h + 5);
    cairo_stroke(cr);
    cairo_move_to(cr, std::clamp(x - e.width / 2, 2.0, kWidth - e.width - 2), kTop + plot_h + 20);
    cairo_show_text(cr, label.c_str());
  }
  // One line per counter, broken where a gap lies.
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < 4; ++i) {
    if (!what[i]) continue;
    cairo_set_source_rgb(cr, kSeries[i].r, kSeries[i].g, kSeries[i].b);
    bool drawing = false;
    for (const NodeDay& d : days) {
      if (d.first) continue;
      double x = x_of(d.day.serial), y = y_of(static_cast<double>(CounterOf(d.activity, i)));
      if (!drawing || d.span_days > 1) {
        cairo_stroke(cr);
        cairo_arc(cr, x, y, 2.0, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, x, y);
        drawing = true;
      } else {
        cairo_line_to(cr, x, y);
      }
    }
    cairo_stroke(cr);
  }
  // Title and legend.
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_font_size(cr, 15);
  cairo_move_to(cr, kLeft, 28);
  cairo_show_text(cr, "Daily activity");
  cairo_set_font_size(cr, 12);
  double x = kLeft + 160;
  for (int i = 0; i < 4; ++i) {
    if (!what[i]) continue;
    cairo_set_source_rgb(cr, kSeries[i].r, kSeries[i].g, kSeries[i].b);
    cairo_rectangle(cr, x, 18, 14, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, x + 20, 28);
    cairo_show_text(cr, kSeries[i].name);
    x += 110;
  }
}

}  // namespace

bool DrawChart(const std::vector<NodeDay>& days, const ChartCounters& what, ChartFormat format,
               std::string* bytes, std::string* error) {
  bytes->clear();
  cairo_surface_t* surface =
      format == ChartFormat::kSvg
          ? cairo_svg_surface_create_for_stream(AppendBytes, bytes, kWidth, kHeight)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kWidth),
                                       static_cast<int>(kHeight));
  cairo_t* cr = cairo_create(surface);
  Draw(cr, days, what);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == ChartFormat::kPng) {
    status = cairo_surface_write_to_png_stream(surface, AppendBytes, bytes);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace quorvelt
