/*
 * Rolls a node's entries up into periods and turns those of the range into rows, each beside its
 * comparison periods. Whole periods are kept in a deque, oldest first, which a row searches by
 * start day. When the range begins with the history, one closing period is both kept and made a
 * row. Finish has to follow the last entry, or the open period yields no row.
 */
#include "report/trends.h"

namespace quorvelt {

CivilDay NextPeriodStart(const CivilDay& start, Period period) {
  switch (period) {
    case Period::kDay:
      return CivilDayOfNumber(start.number + 1);
    case Period::kWeek:
      return CivilDayOfNumber(start.number + 7);
    case Period::kMonth:
      return start.month == 12 ? CivilDayOf(start.year + 1, 1, 1)
                               : CivilDayOf(start.year, start.month + 1, 1);
    case Period::kYear:
      return CivilDayOf(start.year + 1, 1, 1);
  }
  return start;
}

double PeriodFigures::PerDay(int counter) const {
  return DailyAverage(CounterValue(activity, counter), days);
}

std::optional<double> ChangePercent(const PeriodFigures& now, const PeriodFigures& before,
                                    int counter) {
  const double then = before.PerDay(counter);
  // A negative average is turned away too, as dividing by it would flip the sign. From 210 a day
  // to 220 the change is 10 / 210 * 100, or +4.76.
  if (then <= 0.0) return std::nullopt;
  return (now.PerDay(counter) - then) / then * 100.0;
}

Trends::Trends(int node, Period period, DayRange range, Sink sink, bool whole_given)
    : period_(period),
      sink_(std::move(sink)),
      whole_given_(whole_given),
      rows_of_whole_(range.from == kBeforeEveryDay),
      whole_(period, node, false, kBeforeEveryDay, range.to,
             [this](const PeriodSummary& p) { Whole(p); }),
      ranged_(period, node, false, range.from, range.to,
              [this](const PeriodSummary& p) { Row(p); }) {}

void Trends::Add(const NodeDay& day) {
  // The whole period closes first, so a row finds the one before it.
  if (!whole_given_) whole_.Add(day);
  // Otherwise Whole makes the rows, and a second feed would hand them on twice.
  if (!rows_of_whole_) ranged_.Add(day);
}

void Trends::AddWhole(const PeriodSummary& p) { Whole(p); }

void Trends::Whole(const PeriodSummary& p) {
  Keep(p);
  if (rows_of_whole_) Row(p);  // kept first, so it finds the one before it
}

PeriodFigures Trends::FiguresOf(const PeriodSummary& p) const {
  PeriodFigures f;
  f.start = p.start;
  f.last_number = NextPeriodStart(p.start, period_).number - 1;
  f.activity = p.activity;
  f.days = p.days;
  // Only the two ends are tested: a gap in mid-month leaves it whole, while a last entry on 11
  // December, short of the 31st, makes it partial.
  f.partial = p.first_covered > f.start.number || p.last_entry < f.last_number;
  return f;
}

void Trends::Keep(const PeriodSummary& p) {
  if (p.days == 0) return;  // a node's first entry alone covers no day
  const PeriodFigures f = FiguresOf(p);
  closed_.push_back(f);
  // Keep what a later period may still look back at: a year and a period.
  while (!closed_.empty() && closed_.front().start.number < f.start.number - 400) {
    closed_.pop_front();
  }
}

// Searches from the newest and stops at the first earlier start. A later Keep may drop the entry
// pointed to, so Row copies it.
const PeriodFigures* Trends::Closed(DayNumber start_number) const {
  for (auto it = closed_.rbegin(); it != closed_.rend(); ++it) {
    if (it->start.number == start_number) return &*it;
    if (it->start.number < start_number) break;
  }
  return nullptr;
}

void Trends::Row(const PeriodSummary& summary) {
  if (summary.days == 0) return;
  const PeriodFigures p = FiguresOf(summary);
  // The period before starts where the day before this one's start falls.
  const int64_t before_start = PeriodStart(CivilDayOfNumber(p.start.number - 1), period_).number;
  // Days and weeks step back 364 days to the same weekday: 7 December 2026 gives 8 December 2025.
  // A year starts in month 1, so both lookups find the same year.
  const int64_t year_start = period_ == Period::kDay || period_ == Period::kWeek
                                 ? p.start.number - 364
                                 : CivilDayOf(p.start.year - 1, p.start.month, 1).number;
  TrendRow row{p, std::nullopt, std::nullopt};
  if (const PeriodFigures* b = Closed(before_start)) row.previous = *b;
  if (const PeriodFigures* y = Closed(year_start)) row.year_before = *y;
  sink_(row);
}

void Trends::Finish() {
  whole_.Finish();
  ranged_.Finish();
}

}  // namespace quorvelt
