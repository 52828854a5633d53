#include "report/records.h"

#include "report/per_day.h"
#include "report/rollup.h"

namespace quorvelt {

void Records::Add(const NodeDay& day) {
  if (day.node != node_ || day.first) return;
  for (int i = 0; i < kCounterCount; ++i) {
    DayRecord& best = records_[static_cast<size_t>(i)].day;
    // The earlier day keeps a tie.
    if (!best.found || BusierThan(day, best.day, i)) best = {true, day};
  }
  SpreadOverSpan(day, [&](int64_t serial, const Counters& share) { AddShare(serial, share); });
}

void Records::AddShare(int64_t serial, const Counters& share) {
  for (Open* open : {&week_, &month_}) {
    const bool week = open == &week_;
    if (open->open && serial > open->end) Close(*open, week);
    if (!open->open) {
      const ReportDay day = ReportDayFromSerial(serial);
      const ReportDay start = PeriodStart(day, week ? Period::kWeek : Period::kMonth);
      open->open = true;
      open->start = start.serial;
      open->end = week ? start.serial + 6
                       : (day.month == 12 ? ReportDayFromCivil(day.year + 1, 1, 1)
                                          : ReportDayFromCivil(day.year, day.month + 1, 1))
                                 .serial -
                             1;
      open->total = {};
    }
    for (int i = 0; i < kCounterCount; ++i) CounterValue(open->total, i) += CounterValue(share, i);
  }
}

void Records::Close(Open& open, bool week) {
  for (int i = 0; i < kCounterCount; ++i) {
    PeriodRecord& best =
        week ? records_[static_cast<size_t>(i)].week : records_[static_cast<size_t>(i)].month;
    const int64_t total = CounterValue(open.total, i);
    if (!best.found || total > best.total) {
      best = {true, ReportDayFromSerial(open.start), total};
    }
  }
  open.open = false;
}

void Records::Finish() {
  if (week_.open) Close(week_, true);
  if (month_.open) Close(month_, false);
}

}  // namespace quorvelt
