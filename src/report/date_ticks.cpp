/*
 * Picks the dates an axis marks by trying steps from one day up to a hundred years until the marks
 * fit the wanted number. RoundDates lists one step's dates, DateTicks stops at the first list
 * short enough, and Label writes a date as finely as the step needs. The last day is appended
 * separately with its full date.
 */
#include "report/date_ticks.h"

#include <cstdio>

#include "report/day_text.h"

namespace quorvelt {

namespace {

enum class Unit : uint8_t { kDay, kMonth, kYear };

struct Step {
  Unit unit;
  int count;
};

// The round dates of one step from `first` to `last`.
std::vector<DayNumber> RoundDates(DayNumber first, DayNumber last, Step step) {
  std::vector<DayNumber> out;
  const CivilDay start = CivilDayOfNumber(first);
  if (step.unit == Unit::kDay) {
    // Steps of a week or more fall on Mondays.
    DayNumber s = first;
    // Weekday counts from Monday as 0, so a Wednesday start moves on (7 - 2) % 7 = 5 days and a
    // Monday stays put.
    if (step.count >= 7) s += (7 - Weekday(start)) % 7;
    for (; s <= last; s += step.count) out.push_back(s);
    return out;
  }
  int year = start.year, month = step.unit == Unit::kMonth ? start.month : 1;
  // The first round month or year at or after `first`.
  auto round = [&] {
    // The month counts divide 12, so a step of 3 gives January, April, July and October wherever
    // the range starts.
    return step.unit == Unit::kMonth ? (month - 1) % step.count == 0 : year % step.count == 0;
  };
  for (;;) {
    const DayNumber s = CivilDayOf(year, month, 1).number;
    if (s > last) break;
    if (s >= first && round()) out.push_back(s);
    if (step.unit == Unit::kMonth) {
      if (++month > 12) {
        month = 1;
        ++year;
      }
    } else {
      ++year;
    }
  }
  return out;
}

std::string Label(DayNumber day_number, Unit unit) {
  const CivilDay d = CivilDayOfNumber(day_number);
  char text[16];
  if (unit == Unit::kYear) {
    std::snprintf(text, sizeof text, "%04d", d.year);
  } else if (unit == Unit::kMonth) {
    std::snprintf(text, sizeof text, "%04d-%02d", d.year, d.month);
  } else {
    return IsoDate(d);
  }
  return text;
}

}  // namespace

std::vector<DateTick> DateTicks(DayNumber first, DayNumber last, int most, int64_t crowded) {
  constexpr Step kSteps[] = {{Unit::kDay, 1},   {Unit::kDay, 2},   {Unit::kDay, 7},
                             {Unit::kDay, 14},  {Unit::kMonth, 1}, {Unit::kMonth, 2},
                             {Unit::kMonth, 3}, {Unit::kMonth, 6}, {Unit::kYear, 1},
                             {Unit::kYear, 2},  {Unit::kYear, 5},  {Unit::kYear, 10},
                             {Unit::kYear, 20}, {Unit::kYear, 50}, {Unit::kYear, 100}};
  std::vector<DayNumber> dates;
  Step chosen = kSteps[0];
  for (const Step& step : kSteps) {
    // If even the longest step gives too many dates, its list is kept as it is.
    chosen = step;
    dates = RoundDates(first, last, step);
    // The last day takes a label of its own.
    if (static_cast<int>(dates.size()) + 1 <= most) break;
  }
  std::vector<DateTick> ticks;
  for (DayNumber s : dates) {
    if (s == last) continue;
    // With `crowded` at 5, a mark 5 days before the last keeps its label and one 4 days before
    // loses it.
    ticks.push_back({s, last - s < crowded ? "" : Label(s, chosen.unit)});
  }
  ticks.push_back({last, IsoDate(CivilDayOfNumber(last))});
  return ticks;
}

}  // namespace quorvelt
