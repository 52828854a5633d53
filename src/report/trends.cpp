#include "report/trends.h"

namespace quorvelt {

ReportDay NextPeriodStart(const ReportDay& start, Period period) {
  switch (period) {
    case Period::kDay:
      return ReportDayFromSerial(start.serial + 1);
    case Period::kWeek:
      return ReportDayFromSerial(start.serial + 7);
    case Period::kMonth:
      return start.month == 12 ? ReportDayFromCivil(start.year + 1, 1, 1)
                               : ReportDayFromCivil(start.year, start.month + 1, 1);
    case Period::kYear:
      return ReportDayFromCivil(start.year + 1, 1, 1);
  }
  return start;
}

double PeriodFigures::PerDay(int counter) const {
  return DailyAverage(CounterValue(activity, counter), days);
}

std::optional<double> ChangePercent(const PeriodFigures& now, const PeriodFigures& before,
                                    int counter) {
  const double then = before.PerDay(counter);
  if (then <= 0.0) return std::nullopt;
  return (now.PerDay(counter) - then) / then * 100.0;
}

void Trends::Add(const NodeDay& day) {
  if (day.node != node_) return;
  SpreadOverSpan(day, [&](int64_t serial, const Counters& share) { AddShare(serial, share); });
}

void Trends::AddShare(int64_t serial, const Counters& share) {
  if (open_ && serial > current_.last_serial) Close();
  if (!open_) {
    open_ = true;
    current_ = PeriodFigures{};
    current_.start = PeriodStart(ReportDayFromSerial(serial), period_);
    current_.last_serial = NextPeriodStart(current_.start, period_).serial - 1;
  }
  ++current_.days;
  for (int i = 0; i < kCounterCount; ++i) {
    CounterValue(current_.activity, i) += CounterValue(share, i);
  }
}

const PeriodFigures* Trends::Closed(int64_t start_serial) const {
  for (auto it = closed_.rbegin(); it != closed_.rend(); ++it) {
    if (it->start.serial == start_serial) return &*it;
    if (it->start.serial < start_serial) break;
  }
  return nullptr;
}

void Trends::Close() {
  open_ = false;
  PeriodFigures& p = current_;
  p.partial = p.days < p.last_serial - p.start.serial + 1;
  int64_t before_start = 0;
  switch (period_) {
    case Period::kDay:
    case Period::kWeek:
      before_start = p.start.serial - (period_ == Period::kDay ? 1 : 7);
      break;
    case Period::kMonth:
      before_start = (p.start.month == 1 ? ReportDayFromCivil(p.start.year - 1, 12, 1)
                                         : ReportDayFromCivil(p.start.year, p.start.month - 1, 1))
                         .serial;
      break;
    case Period::kYear:
      before_start = ReportDayFromCivil(p.start.year - 1, 1, 1).serial;
      break;
  }
  const int64_t year_start = period_ == Period::kDay || period_ == Period::kWeek
                                 ? p.start.serial - 364
                                 : ReportDayFromCivil(p.start.year - 1, p.start.month, 1).serial;
  // A period overlaps the range when any of its days lie in it.
  if (p.last_serial >= range_.from && p.start.serial <= range_.to) {
    TrendRow row{p, std::nullopt, std::nullopt};
    if (const PeriodFigures* b = Closed(before_start)) row.previous = *b;
    if (const PeriodFigures* y = Closed(year_start)) row.year_before = *y;
    sink_(row);
  }
  closed_.push_back(p);
  // Keep what a later period may still look back at: a year and a period.
  while (!closed_.empty() && closed_.front().start.serial < p.start.serial - 400) {
    closed_.pop_front();
  }
}

void Trends::Finish() {
  if (open_) Close();
}

}  // namespace quorvelt
