/*
 * Keeps one node's best day, week and month per counter in a single pass. Add compares each day at
 * once, then feeds two roll-ups whose sinks call Close; with periods_given, AddPeriod leads there
 * instead. Week and month records are complete only after Finish, as the open periods have not
 * competed before it.
 */
#include "report/records.h"

#include <algorithm>

#include "report/each_counter.h"
#include "report/grouped.h"
#include "report/per_day.h"
#include "report/trends.h"

namespace quorvelt {

Records::Records(int node, bool periods_given)
    : node_(node),
      periods_given_(periods_given),
      week_(Period::kWeek, node, false, kBeforeEveryDay, kAfterEveryDay,
            [this](const PeriodSummary& p) { Close(p, true); }),
      month_(Period::kMonth, node, false, kBeforeEveryDay, kAfterEveryDay,
             [this](const PeriodSummary& p) { Close(p, false); }) {}

void Records::Add(const NodeDay& day) {
  if (day.node != node_ || day.first) return;
  EachCounter([&](auto i) {
    DayRecord& best = records_[static_cast<size_t>(i)].day;
    // The earlier day keeps a tie.
    if (!best.found || BusierThan(day, best.day, i)) best = {true, day};
  });
  if (periods_given_) return;
  week_.Add(day);
  month_.Add(day);
}

namespace {

int64_t OwnDays(const CivilDay& start, bool week) {
  if (week) return 7;  // Monday to Sunday, with no date to work out
  return NextPeriodStart(start, Period::kMonth).number - start.number;
}

// total x own / max(days, own) against the other's, exactly; the earlier keeps a tie.
bool Busier(int64_t total, int64_t days, int64_t own, const PeriodRecord& best, int64_t best_own) {
  // Cross-multiplied in 128 bits, as three factors can outgrow 64. March's 3,100 over 59 days
  // against January's 3,038: 3,100 x 31 x 31 = 2,979,100 is below 3,038 x 31 x 59 = 5,556,502, so
  // January stays.
  const __int128 mine = static_cast<__int128>(total) * own * std::max(best.days, best_own);
  const __int128 theirs = static_cast<__int128>(best.total) * best_own * std::max(days, own);
  return mine > theirs;
}

}  // namespace

std::string PeriodRecordFigure(const PeriodRecord& record) {
  return Grouped(record.total) +
         (record.days_over > 0 ? " in " + std::to_string(record.days_over) + " days" : "");
}

void Records::Close(const PeriodSummary& period, bool week) {
  const int64_t own = OwnDays(period.start, week);
  EachCounter([&](auto i) {
    PeriodRecord& best =
        week ? records_[static_cast<size_t>(i)].week : records_[static_cast<size_t>(i)].month;
    const int64_t total = CounterValue(period.activity, i);
    // Without the found test the empty record's zeros would make both products 0, and no period
    // could ever win.
    if (!best.found || Busier(total, period.days, own, best, best.own_days)) {
      // days_over takes the whole count, not the excess: a week covering 27 days stores 27, not
      // 20.
      best = {true, period.start, total, period.days, period.days > own ? period.days : 0, own};
    }
  });
}

// Any kind but kWeek is filed as a month.
void Records::AddPeriod(const PeriodSummary& period, Period kind) {
  // Every other day covers at least the one it is of.
  if (period.days > 0) Close(period, kind == Period::kWeek);
}

void Records::Finish() {
  week_.Finish();
  month_.Finish();
}

}  // namespace quorvelt
