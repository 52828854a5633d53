#include "report/activity_bulletin.h"

#include <algorithm>
#include <cinttypes>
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

std::string ActivityBulletin(const std::deque<NodeDay>& days, const BulletinLook& look) {
  const std::string end = std::string(kColourReset) + "\r\n";
  const std::string rule(kInside, box::kHorizontal);
  auto framed = [&](const std::string& colour, const std::string& inside) {
    return look.frame_colour + box::kVertical + colour + inside + look.frame_colour +
           box::kVertical + end;
  };
  std::string out;
  out += look.frame_colour + box::kTopLeft + rule + box::kTopRight + end;
  out += framed(look.title_colour, Centred(look.title.empty() ? "Board Activity" : look.title));
  char line[160];
  std::snprintf(line, sizeof line, "Calls Each Day, Last %zu Days", days.size());
  out += framed(look.frame_colour, Centred(line));
  out += look.frame_colour + box::kLeftTee + rule + box::kRightTee + end;

  int64_t week = 0, month = 0, most = 0;
  const NodeDay* busiest = nullptr;
  if (!days.empty()) {
    const ReportDay& last = days.back().day;
    const int64_t week_start = PeriodStart(last, Period::kWeek).serial;
    const int64_t month_start = PeriodStart(last, Period::kMonth).serial;
    for (const NodeDay& d : days) {
      if (d.first) continue;
      if (d.day.serial >= week_start) week += d.activity.calls;
      if (d.day.serial >= month_start) month += d.activity.calls;
      if (busiest == nullptr || d.activity.calls > busiest->activity.calls) busiest = &d;
      most = std::max(most, d.activity.calls);
    }
  }
  std::snprintf(line, sizeof line, " This week: %s calls   This month: %s calls",
                Grouped(week).c_str(), Grouped(month).c_str());
  std::string figures = line;
  if (busiest != nullptr) {
    figures +=
        "   Busiest: " + BulletinDate(busiest->day) + " (" + Grouped(busiest->activity.calls) + ")";
  }
  figures.resize(kInside, ' ');
  out += framed(look.row_colour, figures);
  out += look.frame_colour + box::kBottomLeft + rule + box::kBottomRight + end;

  // Newest first, as the main bulletin's rows.
  for (auto it = days.rbegin(); it != days.rend(); ++it) {
    const NodeDay& d = *it;
    std::string row = "  " + BulletinDate(d.day) + "  ";
    if (d.first) {
      row += "(first day: no activity yet)";
    } else {
      std::string figures = " " + Grouped(d.activity.calls);
      if (d.span_days > 1) figures += " (" + std::to_string(d.span_days) + " days)";
      if (d.reset) figures += " (reset)";
      // The bar gives way to the figures when a long gap's would pass column 79.
      const int64_t room = std::min<int64_t>(kBarColumns, 79 - static_cast<int64_t>(row.size()) -
                                                              static_cast<int64_t>(figures.size()));
      int64_t halves = most > 0 ? (d.activity.calls * kBarColumns * 2 + most / 2) / most : 0;
      halves = std::clamp<int64_t>(halves, 0, std::max<int64_t>(room, 0) * 2);
      // The bar in the title's colour, the figures in the rows'.
      row += look.title_colour + std::string(static_cast<size_t>(halves / 2), kFullBlock);
      if (halves % 2 != 0) row += kLeftHalfBlock;
      row += look.row_colour + figures;
    }
    out += look.row_colour + row + end;
  }
  return out;
}

}  // namespace quorvelt
