// Activity rolled up by day, week (Monday to Sunday), month or year. The
// reduced days come in date order, so a period is finished once a day of a
// later period comes: each is handed on as it closes, and memory grows with
// the nodes, not the history.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "report/series.h"

namespace quorvelt {

enum class Period : uint8_t { kDay, kWeek, kMonth, kYear };

// The first day of the period that holds `day`.
CivilDay PeriodStart(const CivilDay& day, Period period);
// The first day after the period that starts on `start`.
DayNumber PeriodEnd(const CivilDay& start, Period period);
// A short name of the period: 2026-12-21, 2026-W52 (the week's Monday's
// ISO week), 2026-12 or 2026.
std::string PeriodName(const CivilDay& start, Period period);

// The busiest day of a period: the entry with the most calls a day of its
// span, so an entry that covers missed nights does not win by adding them up.
struct BusiestDay {
  CivilDay day;
  int64_t calls = -1;  // the entry's calls, over `span_days`; -1: no day with activity yet
  int64_t span_days = 1;
  bool Known() const { return calls >= 0; }
  // True when `day` had more calls a day; a tie keeps the earlier day.
  bool BeatenBy(const NodeDay& day) const;
};

// "3 days, 92 a day": the calls of a day that covers missed nights.
std::string SpanText(int64_t calls, int64_t span_days);

// "12/17/26 (276)" or, over a span, "12/17/26 (3 days, 92 a day)"; ISO dates
// when `iso`.
std::string BusiestText(const BusiestDay& busiest, bool iso);

struct PeriodSummary {
  CivilDay start;
  int node = 0;
  Counters activity;
  int64_t days = 0;     // days the activity covers (gaps included)
  int64_t entries = 0;  // days with an entry
  BusiestDay busiest;
  int64_t resets = 0;
  int64_t gaps = 0;  // days with an entry after days without one
  // The day numbers of the first day the activity covers (it may lie in the period
  // before, after missed nights) and of the last entry.
  DayNumber first_covered = kAfterEveryDay, last_entry = kBeforeEveryDay;
};

// Average per day of one counter over the days covered; 0 when none are.
double DailyAverage(int64_t total, int64_t days);

// Rolls up the selected nodes' days (one node, or all) between two day
// numbers, handing on each period when it closes: in date order, then node
// order. An entry after missed nights counts wholly in the period of its
// date, with every day it covers: the one rule for a period's figures
// wherever they are shown (summary, records, trends, chart, page, bulletin),
// so they add up as the export's rows do.
class Rollup {
 public:
  using Sink = std::function<void(const PeriodSummary&)>;
  // The periods that close together (one period's, every node's) at once,
  // in node order: one call a period's end, not one a node.
  using PeriodsSink = std::function<void(std::span<const PeriodSummary>)>;
  Rollup(Period period, int node, bool all_nodes, DayNumber from_day, DayNumber to_day, Sink sink)
      : period_(period),
        node_(node),
        all_nodes_(all_nodes),
        from_(from_day),
        to_(to_day),
        sink_(std::move(sink)) {}
  Rollup(Period period, int node, bool all_nodes, DayNumber from_day, DayNumber to_day,
         PeriodsSink sink)
      : period_(period),
        node_(node),
        all_nodes_(all_nodes),
        from_(from_day),
        to_(to_day),
        periods_sink_(std::move(sink)) {}
  void Add(const NodeDay& day);
  // As Add for each of a night's days (one day number, in node order), when
  // every night comes after the one before, as a reducer hands them on.
  void AddNight(std::span<const NodeDay> days);
  // Hands on the periods still open.
  void Finish();
  int64_t Handed() const { return handed_; }

  // `p` as a period starting on `start` that holds `day` alone: by day, a
  // day's whole period. Inline: a by-day summary makes one a row.
  static void Open(PeriodSummary& p, const CivilDay& start, const NodeDay& day);

 private:
  void CloseOpen();

  Period period_;
  int node_;
  bool all_nodes_;
  DayNumber from_, to_;
  Sink sink_;
  PeriodsSink periods_sink_;
  DayNumber open_start_ = kBeforeEveryDay;  // the one period open, for every node
  DayNumber open_end_ = kBeforeEveryDay;    // the first day after it
  CivilDay open_day_;                       // its first day
  std::vector<PeriodSummary> open_;         // by node
  std::vector<int> open_nodes_;             // in the order they opened: node order, as days come
  std::vector<PeriodSummary> closed_;       // periods with holes between their nodes, gathered,
                                            // or a night's days by day
  int64_t handed_ = 0;
};

inline void Rollup::Open(PeriodSummary& p, const CivilDay& start, const NodeDay& day) {
  // Its fields one by one (clearing it whole was a string instruction, slow
  // to start, a period), and what a first day adds to nothing is the day.
  p.start = start;
  p.node = day.node;
  p.entries = 1;
  p.last_entry = day.day.number;
  if (day.first) {
    p.activity = Counters{};
    p.days = 0;
    p.busiest = BusiestDay{};
    p.resets = 0;
    p.gaps = 0;
    p.first_covered = kAfterEveryDay;
  } else {
    p.activity = day.activity;
    p.days = day.span_days;
    p.busiest = {day.day, day.activity.calls, day.span_days};  // it beats no day known
    p.resets = day.reset ? 1 : 0;
    p.gaps = day.span_days > 1 ? 1 : 0;
    p.first_covered = static_cast<DayNumber>(day.day.number - day.span_days + 1);
  }
  // A field added to PeriodSummary must be set above too: this binding of
  // every field stops compiling until it is.
  [[maybe_unused]] const auto& [p_start, p_node, p_activity, p_days, p_entries, p_busiest, p_resets,
                                p_gaps, p_first_covered, p_last_entry] = p;
}

}  // namespace quorvelt
