#include "report/activity_bulletin.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "bulletin/colour_codes.h"
#include "console/cp437.h"
#include "report/rollup.h"

namespace quorvelt {

namespace {

constexpr int kInside = 77;  // between the frame's sides: 79 columns in all
constexpr int kBarColumns = 50;
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kLeftHalfBlock = static_cast<char>(221);
constexpr char kMediumShade = static_cast<char>(177);

std::string Centred(std::string text) {
  if (text.size() > kInside) text.resize(kInside);
  size_t left = (kInside - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(kInside - left - text.size(), ' ');
}

std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace

std::string ActivityBulletin(const std::deque<NodeDay>& days, const BulletinFigures& figures,
                             const BulletinLook& look) {
  const std::string end = std::string(kColourReset) + "\r\n";
  const std::string rule(kInside, box::kHorizontal);
  auto framed = [&](const std::string& colour, const std::string& inside) {
    return look.frame_colour + box::kVertical + colour + inside + look.frame_colour +
           box::kVertical + end;
  };
  auto left = [](std::string text) {
    text.resize(kInside, ' ');
    return text;
  };
  std::string out;
  out += look.frame_colour + box::kTopLeft + rule + box::kTopRight + end;
  out += framed(look.title_colour, Centred(look.title.empty() ? "Board Activity" : look.title));
  char line[160];
  std::snprintf(line, sizeof line, "Calls Each Day, Last %zu Day%s", days.size(),
                days.size() == 1 ? "" : "s");
  out += framed(look.frame_colour, Centred(line));
  out += look.frame_colour + box::kLeftTee + rule + box::kRightTee + end;
  std::snprintf(line, sizeof line, " As of %s: this week %s calls, this month %s calls",
                BulletinDate(figures.as_of).c_str(), Grouped(figures.week_calls).c_str(),
                Grouped(figures.month_calls).c_str());
  out += framed(look.row_colour, left(line));
  out += framed(look.row_colour,
                left(figures.busiest.Known()
                         ? " Busiest day this month: " + BusiestText(figures.busiest, false)
                         : " Busiest day this month: none yet"));
  out += look.frame_colour + box::kBottomLeft + rule + box::kBottomRight + end;

  // The bars' scale: the most calls a day among the days shown.
  double most = 0;
  bool spans = false;
  for (const NodeDay& d : days) {
    if (d.first) continue;
    most = std::max(most, DailyAverage(d.activity.calls, d.span_days));
    spans = spans || d.span_days > 1;
  }
  // Newest first, as the main bulletin's rows.
  for (auto it = days.rbegin(); it != days.rend(); ++it) {
    const NodeDay& d = *it;
    std::string row = "  " + BulletinDate(d.day) + "  ";
    if (d.first) {
      row += "(first day: no activity yet)";
    } else {
      const bool gap = d.span_days > 1;
      std::string text = " " + Grouped(d.activity.calls);
      if (gap) {
        char over[64];
        std::snprintf(over, sizeof over, " (%lld days, %.0f a day)",
                      static_cast<long long>(d.span_days),
                      DailyAverage(d.activity.calls, d.span_days));
        text += over;
      }
      if (d.reset) text += " (reset)";
      // The bar gives way to the figures when they would pass column 79.
      const int64_t room = std::min<int64_t>(
          kBarColumns, 79 - static_cast<int64_t>(row.size()) - static_cast<int64_t>(text.size()));
      const double per_day = DailyAverage(d.activity.calls, d.span_days);
      int64_t halves = most > 0 ? std::llround(per_day * kBarColumns * 2 / most) : 0;
      halves = std::clamp<int64_t>(halves, 0, std::max<int64_t>(room, 0) * 2);
      // The bar in the title's colour, the figures in the rows'; a gap's bar
      // is shaded, whole columns only.
      row += look.title_colour;
      if (gap) {
        row += std::string(static_cast<size_t>((halves + 1) / 2), kMediumShade);
      } else {
        row += std::string(static_cast<size_t>(halves / 2), kFullBlock);
        if (halves % 2 != 0) row += kLeftHalfBlock;
      }
      row += look.row_colour + text;
    }
    out += look.row_colour + row + end;
  }
  if (spans) {
    out += look.row_colour + "  " + look.title_colour + kMediumShade + look.row_colour +
           " nights without a run: the calls a day over them" + end;
  }
  return out;
}

}  // namespace quorvelt
