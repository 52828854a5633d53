#include "report/records.h"

#include "report/per_day.h"

namespace quorvelt {

Records::Records(int node)
    : node_(node),
      week_(Period::kWeek, node, false, INT64_MIN, INT64_MAX,
            [this](const PeriodSummary& p) { Close(p, true); }),
      month_(Period::kMonth, node, false, INT64_MIN, INT64_MAX,
             [this](const PeriodSummary& p) { Close(p, false); }) {}

void Records::Add(const NodeDay& day) {
  if (day.node != node_ || day.first) return;
  for (int i = 0; i < kCounterCount; ++i) {
    DayRecord& best = records_[static_cast<size_t>(i)].day;
    // The earlier day keeps a tie.
    if (!best.found || BusierThan(day, best.day, i)) best = {true, day};
  }
  week_.Add(day);
  month_.Add(day);
}

void Records::Close(const PeriodSummary& period, bool week) {
  for (int i = 0; i < kCounterCount; ++i) {
    PeriodRecord& best =
        week ? records_[static_cast<size_t>(i)].week : records_[static_cast<size_t>(i)].month;
    const int64_t total = CounterValue(period.activity, i);
    if (!best.found || total > best.total) best = {true, period.start, total};
  }
}

void Records::Finish() {
  week_.Finish();
  month_.Finish();
}

}  // namespace quorvelt
