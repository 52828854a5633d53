#include "report/rollup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "report/digits.h"
#include "report/grouped.h"

namespace quorvelt {

CivilDay PeriodStart(const CivilDay& day, Period period) {
  switch (period) {
    case Period::kDay:
      return day;
    case Period::kWeek:
      return CivilDayOfNumber(day.number - Weekday(day));
    case Period::kMonth:
      return CivilDayOf(day.year, day.month, 1);
    case Period::kYear:
      return CivilDayOf(day.year, 1, 1);
  }
  return day;
}

DayNumber PeriodEnd(const CivilDay& start, Period period) {
  switch (period) {
    case Period::kDay:
      return start.number + 1;
    case Period::kWeek:
      return start.number + 7;
    case Period::kMonth:
      return start.month == 12 ? CivilDayOf(start.year + 1, 1, 1).number
                               : CivilDayOf(start.year, start.month + 1, 1).number;
    case Period::kYear:
      return CivilDayOf(start.year + 1, 1, 1).number;
  }
  return start.number + 1;
}

namespace {

// The year as printf's %04d, and then `between` and `two` as %02d,
// digit pair by digit pair: the page names hundreds of periods, and
// printf's machinery cost more than the rest of a row. Empty for numbers
// past their digits, which printf writes.
std::string YearName(int year) {
  if (year < 0 || year > 9999) return {};
  std::string text(4, '0');
  PutPair(PutPair(text.data(), static_cast<unsigned>(year / 100)),
          static_cast<unsigned>(year % 100));
  return text;
}
std::string YearName(int year, std::string_view between, int two) {
  std::string text = YearName(year);
  if (text.empty() || two < 0 || two > 99) return {};
  text += between;
  text.resize(text.size() + 2);
  PutPair(text.data() + text.size() - 2, static_cast<unsigned>(two));
  return text;
}

}  // namespace

std::string PeriodName(const CivilDay& start, Period period) {
  char text[24];
  switch (period) {
    case Period::kDay:
      return IsoDate(start);
    case Period::kWeek: {
      // ISO 8601: the week belongs to the year of its Thursday.
      CivilDay thursday = CivilDayOfNumber(start.number + 3);
      CivilDay first = CivilDayOf(thursday.year, 1, 1);
      int week = static_cast<int>((thursday.number - first.number) / 7 + 1);
      if (std::string name = YearName(thursday.year, "-W", week); !name.empty()) return name;
      std::snprintf(text, sizeof text, "%04d-W%02d", thursday.year, week);
      return text;
    }
    case Period::kMonth:
      if (std::string name = YearName(start.year, "-", start.month); !name.empty()) return name;
      std::snprintf(text, sizeof text, "%04d-%02d", start.year, start.month);
      return text;
    case Period::kYear:
      if (std::string name = YearName(start.year); !name.empty()) return name;
      std::snprintf(text, sizeof text, "%04d", start.year);
      return text;
  }
  return IsoDate(start);
}

double DailyAverage(int64_t total, int64_t days) {
  return days > 0 ? static_cast<double>(total) / static_cast<double>(days) : 0.0;
}

bool BusiestDay::BeatenBy(const NodeDay& d) const {
  if (d.first) return false;
  if (!Known()) return true;
  // calls / span against the other's, without rounding.
  return static_cast<__int128>(d.activity.calls) * span_days >
         static_cast<__int128>(calls) * d.span_days;
}

std::string SpanText(int64_t calls, int64_t span_days) {
  return std::to_string(span_days) + " days, " +
         Grouped(std::llround(DailyAverage(calls, span_days))) + " a day";
}

std::string BusiestText(const BusiestDay& busiest, bool iso) {
  const std::string text = iso ? IsoDate(busiest.day) : BulletinDate(busiest.day);
  if (busiest.span_days > 1) return text + " (" + SpanText(busiest.calls, busiest.span_days) + ")";
  return text + " (" + Grouped(busiest.calls) + ")";
}

void Rollup::AddNight(std::span<const NodeDay> days) {
  // By day, with the periods handed on together, each day of a night is a
  // period of its own, whole as it comes (no later night holds its day): set
  // and handed on at once, with no slot held open. Anything else, and a
  // night not in node order, goes day by day.
  bool whole = period_ == Period::kDay && periods_sink_ && open_nodes_.empty() && !days.empty();
  for (size_t i = 1; whole && i < days.size(); ++i)
    whole = days[i - 1].node < days[i].node && days[i].day.number == days[0].day.number;
  if (!whole) {
    for (const NodeDay& day : days) Add(day);
    return;
  }
  const DayNumber night = days.front().day.number;
  if (night < from_ || night > to_) return;
  closed_.resize(days.size());
  size_t count = 0;
  for (const NodeDay& day : days) {
    if (all_nodes_ || day.node == node_) Open(closed_[count++], day.day, day);
  }
  if (count == 0) return;
  periods_sink_(std::span<const PeriodSummary>(closed_.data(), count));
  handed_ += static_cast<int64_t>(count);
}

void Rollup::Add(const NodeDay& day) {
  if (!all_nodes_ && day.node != node_) return;
  if (day.day.number < from_ || day.day.number > to_) return;
  // Days come in date order: most fall in the period already open.
  if (day.day.number < open_start_ || day.day.number >= open_end_) {
    const CivilDay start = PeriodStart(day.day, period_);
    if (start.number != open_start_) {
      CloseOpen();
      open_start_ = start.number;
    }
    open_day_ = start;
    open_end_ = PeriodEnd(start, period_);
  }
  const CivilDay& start = open_day_;
  const size_t node = static_cast<size_t>(day.node);
  if (node >= open_.size()) open_.resize(node + 1);
  PeriodSummary& p = open_[node];
  if (p.entries == 0) {  // a slot closed, or new: set from this day alone
    open_nodes_.push_back(day.node);
    Open(p, start, day);
    return;
  }
  ++p.entries;
  p.last_entry = day.day.number;
  if (day.first) return;
  p.first_covered =
      std::min(p.first_covered, static_cast<DayNumber>(day.day.number - day.span_days + 1));
  p.activity.calls += day.activity.calls;
  p.activity.messages += day.activity.messages;
  p.activity.downloads += day.activity.downloads;
  p.activity.uploads += day.activity.uploads;
  p.days += day.span_days;
  if (day.reset) ++p.resets;
  if (day.span_days > 1) ++p.gaps;
  if (p.busiest.BeatenBy(day)) p.busiest = {day.day, day.activity.calls, day.span_days};
}

void Rollup::CloseOpen() {
  if (open_nodes_.empty()) return;
  // Days come in date order, then node order, so the nodes opened in node
  // order; a night's nodes may come in any order only within one period.
  bool sorted = true;
  for (size_t i = 1; i < open_nodes_.size(); ++i)
    sorted = sorted && open_nodes_[i - 1] < open_nodes_[i];
  if (!sorted) std::sort(open_nodes_.begin(), open_nodes_.end());
  const size_t count = open_nodes_.size();
  if (periods_sink_) {
    // Where they lie when no node between the lowest and the highest is
    // missing, as on a board; else gathered.
    const auto lowest = static_cast<size_t>(open_nodes_.front());
    if (static_cast<size_t>(open_nodes_.back()) - lowest + 1 == count) {
      periods_sink_(std::span<const PeriodSummary>(open_.data() + lowest, count));
    } else {
      closed_.clear();
      for (int node : open_nodes_) closed_.push_back(open_[static_cast<size_t>(node)]);
      periods_sink_(closed_);
    }
    for (int node : open_nodes_) open_[static_cast<size_t>(node)].entries = 0;
  } else {
    for (int node : open_nodes_) {
      PeriodSummary& p = open_[static_cast<size_t>(node)];
      sink_(p);
      p.entries = 0;
    }
  }
  handed_ += static_cast<int64_t>(count);
  open_nodes_.clear();
}

void Rollup::Finish() { CloseOpen(); }

}  // namespace quorvelt
