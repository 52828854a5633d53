// The reduced series: what each small history gives, day by day.
#include "report/series.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <tuple>

#include "dos/testing/fake_host.h"
#include "report/formats.h"
#include "report/rollup.h"
#include "report/testing/mixed_history.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

// A history entry of node `node` on the day written MM/DD/YY (stored as the
// DOS program stores it), with `calls` and the other counters following.
DayTotals At(int16_t node, const char* day, int32_t calls) {
  // Stored as messages, calls, uploads, downloads.
  return DayRecord(node, DayStampFromText(day), calls + 1, calls, calls + 3, calls + 2);
}

// What one run over a history leaves to compare. Both fields are filled once the file has been
// read to its end, so they include the last night and a short last record.
struct Reduced {
  std::string csv;  // the export, without its header
  SeriesSkips skips;
};

// The export's rows, of every node or only of `follow`'s (when the reducer
// follows it alone, or when the rows of every node are filtered).
enum class Only : uint8_t { kFollowed, kFiltered };
// Puts the history through the block reader on a fake disk, so these cases cover the reading as
// well as the reducing. With `follow` at -1 every node's rows are kept. kFiltered still reduces
// every node and drops rows only as they are written, so its skips count all nodes; kFollowed
// tells the reducer itself and its skips count that node alone.
Reduced Reduce(const std::string& history, int follow = -1, Only only = Only::kFollowed) {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", history);
  DosFiles files(host);
  Reduced r;
  // The lambda's parameter picks the reducer's constructor: one taking a NodeDay can only become a
  // Sink, called once a day.
  SeriesReducer reducer([&](const NodeDay& day) {
    if (follow < 0 || day.node == follow) AppendExportCsv(r.csv, day);
  });
  // This has to come before the reading, since the reducer applies it to entries as they arrive
  // and does not go back over those already taken.
  if (follow >= 0 && only == Only::kFollowed) reducer.FollowOnly(follow);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns one. No Finish follows here although the cases expect the last night's
  // rows: the reading has the reducer hand those on.
  EXPECT_TRUE(ReadHistorySeries(files, "Quorvelt.Dat", reducer).ok());
  r.skips = reducer.Skips();
  // Each row's CR LF becomes one "|", so a whole series can be written as a single literal below.
  // A replaced pair is gone from the text, so searching from the start again comes to an end.
  for (size_t at; (at = r.csv.find("\r\n")) != std::string::npos;) r.csv.replace(at, 2, "|");
  return r;
}

// A row is date, node, the totals as calls, messages, downloads, uploads, the same four as
// activity, the span and the reset mark. At() sets the totals to calls, +1, +2 and +3, so a plain
// rise gives four equal activities (100 to 130 gives 30,30,30,30). Only a reset shows the offsets,
// as in 20,21,22,23. A node's first day leaves activity and span empty, hence the run of commas.
TEST(Series, WhatSmallHistoriesGive) {
  struct Case {
    const char* name;
    std::string history;
    // The 29160 among the spans is 29 February 2000 to 31 December 2079: 80 years to 29 February
    // 2080 are 29220 days, less the 60 from 31 December to that day.
    const char* csv;  // rows joined by "|"
    // In the order replaced, out_of_order, bad_day, short_record, so {0, 1, 1, 1} is one of each
    // but a replaced entry, and {} is no skip at all.
    SeriesSkips skips;
  } cases[] = {
      {"two days",
       HistoryBytes({At(0, "12/01/26", 100), At(0, "12/02/26", 130)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-02,0,130,131,132,133,30,30,30,30,1,0|",
       {}},
      {"a reset: the new value is the day's activity",
       HistoryBytes({At(0, "12/01/26", 100), At(0, "12/02/26", 150), At(0, "12/03/26", 20)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-02,0,150,151,152,153,50,50,50,50,1,0|"
       "2026-12-03,0,20,21,22,23,20,21,22,23,1,1|",
       {}},
      {"a gap is no invented day: the next one covers it",
       HistoryBytes({At(0, "12/01/26", 100), At(0, "12/04/26", 190)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-04,0,190,191,192,193,90,90,90,90,3,0|",
       {}},
      {"the same day twice: the later run counts",
       HistoryBytes({At(0, "12/01/26", 100), At(0, "12/02/26", 120), At(0, "12/02/26", 125),
                     At(0, "12/03/26", 140)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-02,0,125,126,127,128,25,25,25,25,1,0|"
       "2026-12-03,0,140,141,142,143,15,15,15,15,1,0|",
       {1, 0, 0, 0}},
      {"nodes in their blocks come out in date, then node order",
       HistoryBytes({At(1, "12/01/26", 10), At(0, "12/01/26", 100), At(1, "12/02/26", 14),
                     At(0, "12/02/26", 108)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-01,1,10,11,12,13,,,,,,0|"
       "2026-12-02,0,108,109,110,111,8,8,8,8,1,0|2026-12-02,1,14,15,16,17,4,4,4,4,1,0|",
       {}},
      {"an earlier day is out of order, a bad day and a short record are skipped",
       HistoryBytes({At(0, "12/03/26", 100), At(0, "12/02/26", 90),
                     DayRecord(0, kBadDayStamp, 1, 1, 1, 1), At(0, "12/04/26", 105)}) +
           std::string(7, '\x01'),
       "2026-12-03,0,100,101,102,103,,,,,,0|2026-12-04,0,105,106,107,108,5,5,5,5,1,0|",
       {0, 1, 1, 1}},
      {"1900 to 1979 are read as 2000 to 2079; 02/29/00 is 29 February 2000; 1980 is then "
       "earlier",
       HistoryBytes({At(0, "02/28/00", 1), At(0, "02/29/00", 2), At(0, "12/31/79", 3),
                     At(0, "01/01/80", 4)}),
       "2000-02-28,0,1,2,3,4,,,,,,0|2000-02-29,0,2,3,4,5,1,1,1,1,1,0|"
       "2079-12-31,0,3,4,5,6,1,1,1,1,29160,0|",
       {0, 1, 0, 0}},
      {"a night listed in ascending node order keeps node order",
       HistoryBytes({At(0, "12/01/26", 100), At(1, "12/01/26", 10), At(2, "12/01/26", 1),
                     At(0, "12/02/26", 108), At(1, "12/02/26", 14), At(2, "12/02/26", 2)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-01,1,10,11,12,13,,,,,,0|"
       "2026-12-01,2,1,2,3,4,,,,,,0|2026-12-02,0,108,109,110,111,8,8,8,8,1,0|"
       "2026-12-02,1,14,15,16,17,4,4,4,4,1,0|2026-12-02,2,2,3,4,5,1,1,1,1,1,0|",
       {}},
      {"a lone entry for a night the file had moved past is skipped, whatever its node",
       HistoryBytes({At(1, "12/02/26", 10), At(0, "12/02/26", 100), At(0, "12/04/26", 120),
                     At(1, "12/03/26", 12), At(1, "12/05/26", 15), At(0, "12/05/26", 130)}),
       "2026-12-02,0,100,101,102,103,,,,,,0|2026-12-02,1,10,11,12,13,,,,,,0|"
       "2026-12-04,0,120,121,122,123,20,20,20,20,2,0|2026-12-05,0,130,131,132,133,10,10,10,10,1,0|"
       "2026-12-05,1,15,16,17,18,5,5,5,5,3,0|",
       {0, 1, 0, 0}},
      {"a rerun of an earlier night after a later one is skipped whole",
       HistoryBytes({At(0, "12/01/26", 100), At(0, "12/02/26", 110), At(0, "12/01/26", 101),
                     At(0, "12/03/26", 120)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-02,0,110,111,112,113,10,10,10,10,1,0|"
       "2026-12-03,0,120,121,122,123,10,10,10,10,1,0|",
       {0, 1, 0, 0}},
      {"nodes missing from a night leave no day of theirs in it",
       HistoryBytes({At(2, "12/01/26", 1), At(1, "12/01/26", 10), At(0, "12/01/26", 100),
                     At(2, "12/02/26", 3), At(0, "12/02/26", 108), At(3, "12/03/26", 7),
                     At(0, "12/03/26", 110), At(1, "12/04/26", 15), At(0, "12/04/26", 111)}),
       "2026-12-01,0,100,101,102,103,,,,,,0|2026-12-01,1,10,11,12,13,,,,,,0|"
       "2026-12-01,2,1,2,3,4,,,,,,0|2026-12-02,0,108,109,110,111,8,8,8,8,1,0|"
       "2026-12-02,2,3,4,5,6,2,2,2,2,1,0|2026-12-03,0,110,111,112,113,2,2,2,2,1,0|"
       "2026-12-03,3,7,8,9,10,,,,,,0|2026-12-04,0,111,112,113,114,1,1,1,1,1,0|"
       "2026-12-04,1,15,16,17,18,5,5,5,5,3,0|",
       {}},
      {"nothing at all", "", "", {}},
  };
  for (const Case& c : cases) {
    Reduced r = Reduce(c.history);
    // A replaced or skipped entry must leave no trace in later activity either. With 100, 120, 125
    // and 140, where 125 replaces 120, the days give 25 and then 15; measuring the second run
    // against the first would give 5.
    EXPECT_EQ(r.csv, c.csv) << c.name;
    EXPECT_EQ(r.skips.replaced, c.skips.replaced) << c.name;
    EXPECT_EQ(r.skips.out_of_order, c.skips.out_of_order) << c.name;
    EXPECT_EQ(r.skips.bad_day, c.skips.bad_day) << c.name;
    EXPECT_EQ(r.skips.short_record, c.skips.short_record) << c.name;
    // Following one node gives its days as the whole file does.
    for (int node = 0; node < 3; ++node) {
      // Only the rows are compared, since the two ways count skips differently. A node the history
      // does not have gives an empty text both ways.
      EXPECT_EQ(Reduce(c.history, node).csv, Reduce(c.history, node, Only::kFiltered).csv)
          << c.name << ", node " << node;
    }
  }
}

// Days compete by calls per day of their span, not by their sum. From 100 to 376 over three days
// is 276 calls, or 92 a day: that loses to a single day of 100 and beats one of 90.
TEST(Series, TheBusiestDayIsTheMostCallsADay) {
  struct Case {
    const char* name;
    std::string history;
    const char* day;
    // `calls` is the activity of the whole span, so the winner over a gap is kept as 276 calls and
    // 3 days, and the 92 a day appears only in the text.
    int64_t calls, span_days;
    const char* text;
  } cases[] = {
      {"a gap's sum does not win",
       HistoryBytes({At(0, "12/01/26", 0), At(0, "12/02/26", 100), At(0, "12/05/26", 376)}),
       "2026-12-02", 100, 1, "12/02/26 (100)"},
      {"a gap's calls a day can win",
       HistoryBytes({At(0, "12/01/26", 0), At(0, "12/02/26", 90), At(0, "12/05/26", 366)}),
       "2026-12-05", 276, 3, "12/05/26 (3 days, 92 a day)"},
      {"a tie names the earlier day",
       HistoryBytes({At(0, "12/01/26", 0), At(0, "12/02/26", 50), At(0, "12/03/26", 100)}),
       "2026-12-02", 50, 1, "12/02/26 (50)"},
      {"a tie with a gap names the earlier day",
       HistoryBytes({At(0, "12/01/26", 0), At(0, "12/03/26", 100), At(0, "12/04/26", 150)}),
       "2026-12-03", 100, 2, "12/03/26 (2 days, 50 a day)"},
      {"a reset's day counts its new value",
       HistoryBytes({At(0, "12/01/26", 500), At(0, "12/02/26", 520), At(0, "12/03/26", 30)}),
       "2026-12-03", 30, 1, "12/03/26 (30)"},
      {"thousands are grouped, a day's",
       HistoryBytes({At(0, "12/01/26", 0), At(0, "12/02/26", 12876)}), "2026-12-02", 12876, 1,
       "12/02/26 (12,876)"},
      {"thousands are grouped, a gap's a day",
       HistoryBytes({At(0, "12/01/26", 0), At(0, "12/02/26", 1000), At(0, "12/05/26", 39406)}),
       "2026-12-05", 38406, 3, "12/05/26 (3 days, 12,802 a day)"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", c.history);
    DosFiles files(host);
    std::vector<PeriodSummary> periods;
    // Node 0 alone, by month, with no limit on the days at either end.
    Rollup rollup(Period::kMonth, 0, false, kBeforeEveryDay, kAfterEveryDay,
                  [&](const PeriodSummary& p) { periods.push_back(p); });
    SeriesReducer reducer([&](const NodeDay& day) { rollup.Add(day); });
    ASSERT_TRUE(ReadHistorySeries(files, "Quorvelt.Dat", reducer).ok());
    // Every case stays within December 2026, so no later month comes to close it and Finish has to
    // hand it on. It must follow the reading, which is what brings the last night's day to the
    // roll-up.
    rollup.Finish();
    // ASSERT, because the next line reads periods[0], which would be out of bounds if nothing had
    // been handed on.
    ASSERT_EQ(periods.size(), 1u) << c.name;
    const BusiestDay& b = periods[0].busiest;
    EXPECT_EQ(IsoDate(b.day), c.day) << c.name;
    EXPECT_EQ(b.calls, c.calls) << c.name;
    EXPECT_EQ(b.span_days, c.span_days) << c.name;
    EXPECT_EQ(BusiestText(b, false), c.text) << c.name;
  }
}

TEST(Series, EachDayIsRolledUpInThePeriodThatHoldsIt) {
  // Every day from December 2026 to March 2029 (a leap day, turns of months,
  // years and ISO weeks), one entry a day: each period handed on holds
  // exactly the days whose period starts on its first day.
  const DayNumber from = CivilDayOf(2026, 12, 1).number, to = CivilDayOf(2029, 3, 5).number;
  for (Period period : {Period::kDay, Period::kWeek, Period::kMonth, Period::kYear}) {
    std::vector<PeriodSummary> periods;
    Rollup rollup(period, 0, false, kBeforeEveryDay, kAfterEveryDay,
                  [&](const PeriodSummary& p) { periods.push_back(p); });
    // The expected periods are built beside the roll-up from PeriodStart alone, so the roll-up's
    // own grouping is checked against a second count.
    std::vector<std::pair<DayNumber, int64_t>> expected;  // first day, days
    for (DayNumber n = from; n <= to; ++n) {
      NodeDay day;
      day.day = CivilDayOfNumber(n);
      // A day marked as the node's first would add no activity. Each day here has a span of one
      // and one call, so a period's days and its calls must both equal the number of dates in it.
      day.first = false;
      day.span_days = 1;
      day.activity.calls = 1;
      rollup.Add(day);
      const CivilDay start = PeriodStart(day.day, period);
      // PeriodEnd is the day after the period's last, so a date in the period is strictly before
      // it.
      EXPECT_LT(n, PeriodEnd(start, period)) << n;
      // The dates only ascend, so a start seen before can only be the last one in the list. By
      // week the first start is 30 November 2026, before `from`, and that week holds six days, 1
      // to 6 December; the last holds one, as 5 March 2029 is a Monday.
      if (expected.empty() || expected.back().first != start.number) {
        expected.push_back({start.number, 0});
      }
      ++expected.back().second;
    }
    rollup.Finish();
    ASSERT_EQ(periods.size(), expected.size());
    for (size_t i = 0; i < periods.size(); ++i) {
      EXPECT_EQ(periods[i].start.number, expected[i].first) << i;
      EXPECT_EQ(periods[i].days, expected[i].second) << PeriodName(periods[i].start, period);
      EXPECT_EQ(periods[i].activity.calls, expected[i].second);
      if (i + 1 < periods.size()) {
        // One period ends where the next begins, so no date falls between two periods or into
        // both.
        EXPECT_EQ(PeriodEnd(periods[i].start, period), periods[i + 1].start.number);
      }
    }
  }
}

// A node's slot is used again period after period: what a period hands on
// is what its own days give, as a roll-up that saw only them gives it.
TEST(Series, APeriodHoldsOnlyItsOwnDays) {
  auto day_of = [](int node, int month, int date, int64_t calls, int64_t span, bool reset) {
    NodeDay day;
    day.day = CivilDayOf(2027, month, date);
    day.node = node;
    day.first = false;
    // Designated initialisers must follow the order in which Counters declares its members. The
    // three fixed values make a sum tell how many days went into it: two days of a node give 4
    // messages.
    day.activity = {.calls = calls, .messages = 2, .downloads = 3, .uploads = 4};
    day.span_days = span;
    day.reset = reset;
    return day;
  };
  // January leaves node 0 with values that would show up if they stayed in its slot: 4 days
  // covered, a reset, a gap, and a busiest day of 40 calls on the 6th (the 5th has 90 over three
  // days, only 30 a day).
  const std::vector<NodeDay> january = {day_of(0, 1, 5, 90, 3, true), day_of(1, 1, 5, 7, 1, false),
                                        day_of(0, 1, 6, 40, 1, false)};
  // February is smaller in everything, with no reset and no gap. A leftover busiest day of 40
  // calls would beat its 5, and a leftover mark would make its count 1 where 0 is due.
  const std::vector<NodeDay> february = {day_of(0, 2, 10, 5, 1, false),
                                         day_of(1, 2, 10, 6, 1, false)};
  // One roll-up takes all the months given, one after another, so the second month meets slots the
  // first has used. Pointers are passed because an initializer_list of vectors would copy them.
  auto roll_up = [](std::initializer_list<const std::vector<NodeDay>*> months) {
    std::vector<PeriodSummary> periods;
    Rollup rollup(Period::kMonth, 0, true, kBeforeEveryDay, kAfterEveryDay,
                  [&](const PeriodSummary& p) { periods.push_back(p); });
    for (const std::vector<NodeDay>* days : months)
      for (const NodeDay& day : *days) rollup.Add(day);
    rollup.Finish();
    return periods;
  };
  const std::vector<PeriodSummary> both = roll_up({&january, &february}),
                                   alone = roll_up({&february});
  // Two months of two nodes, handed on as January's node 0 and node 1, then February's. The index
  // 2 + i below rests on that order.
  ASSERT_EQ(both.size(), 4u);
  ASSERT_EQ(alone.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const PeriodSummary &p = both[2 + i], &q = alone[i];
    EXPECT_EQ(p.start.number, q.start.number);
    EXPECT_EQ(p.node, q.node);
    // Taken by counter number, so a counter added to kCounterCount is compared here without a
    // change.
    for (int c = 0; c < kCounterCount; ++c)
      EXPECT_EQ(CounterValue(p.activity, c), CounterValue(q.activity, c));
    EXPECT_EQ(p.days, q.days);
    EXPECT_EQ(p.entries, q.entries);
    EXPECT_EQ(p.busiest.day.number, q.busiest.day.number);
    EXPECT_EQ(p.busiest.calls, q.busiest.calls);
    EXPECT_EQ(p.busiest.span_days, q.busiest.span_days);
    EXPECT_EQ(p.resets, q.resets);
    EXPECT_EQ(p.gaps, q.gaps);
    EXPECT_EQ(p.first_covered, q.first_covered);
    EXPECT_EQ(p.last_entry, q.last_entry);
  }
  EXPECT_EQ(both[0].resets, 1);  // January's own, for contrast
  EXPECT_EQ(both[0].gaps, 1);
}

// Every field of two periods alike, for the tables below.
void ExpectSamePeriod(const PeriodSummary& p, const PeriodSummary& q, const std::string& what) {
  // Every check is an EXPECT, so one run shows all the fields that differ, each with the case's
  // name. The busiest day is compared by its day number, not by its year, month and day.
  EXPECT_EQ(p.start.number, q.start.number) << what;
  EXPECT_EQ(p.node, q.node) << what;
  for (int c = 0; c < kCounterCount; ++c)
    EXPECT_EQ(CounterValue(p.activity, c), CounterValue(q.activity, c)) << what;
  EXPECT_EQ(p.days, q.days) << what;
  EXPECT_EQ(p.entries, q.entries) << what;
  EXPECT_EQ(p.busiest.day.number, q.busiest.day.number) << what;
  EXPECT_EQ(p.busiest.calls, q.busiest.calls) << what;
  EXPECT_EQ(p.busiest.span_days, q.busiest.span_days) << what;
  EXPECT_EQ(p.resets, q.resets) << what;
  EXPECT_EQ(p.gaps, q.gaps) << what;
  EXPECT_EQ(p.first_covered, q.first_covered) << what;
  EXPECT_EQ(p.last_entry, q.last_entry) << what;
}

// A period's first day sets its slot alone, a node's very first day (no
// activity) included; a later day adds to it.
TEST(Series, APeriodsFirstDayIsItsWholeUntilTheNext) {
  NodeDay opening;  // the node's first day: no activity, no span
  opening.day = CivilDayOf(2027, 3, 1);
  opening.node = 2;
  // The 99s are there to be ignored: `first` says the day has no activity, and only_opening below
  // expects zeros whatever the counters hold.
  opening.activity = {.calls = 99, .messages = 99, .downloads = 99, .uploads = 99};
  // Copied from `opening`, so the node is the same; each field that makes it an ordinary day is
  // then set.
  NodeDay later = opening;
  later.day = CivilDayOf(2027, 3, 4);
  later.first = false;
  later.activity = {.calls = 30, .messages = 1, .downloads = 2, .uploads = 3};
  later.span_days = 3;
  later.reset = true;
  // Copied from `later`, so it keeps the reset mark and the other counters 1, 2 and 3. Only the
  // day, the calls and the span change.
  NodeDay broken = later;  // counters lower than before, read as they are
  broken.day = CivilDayOf(2027, 3, 2);
  broken.activity.calls = -4;
  broken.span_days = 1;
  PeriodSummary only_opening, opening_then_later, later_alone, broken_then_later;
  // All four share the month's start and the node, which a period carries whatever its days hold.
  only_opening.start = opening_then_later.start = later_alone.start = broken_then_later.start =
      CivilDayOf(2027, 3, 1);
  only_opening.node = opening_then_later.node = later_alone.node = broken_then_later.node = 2;
  // A first day still counts as an entry and as the latest one seen, but covers no days and cannot
  // be the busiest, so everything else keeps its default.
  only_opening.entries = 1;
  only_opening.last_entry = opening.day.number;
  later_alone.activity = later.activity;
  later_alone.days = 3;
  later_alone.entries = 1;
  // The day, its calls over the whole span, and the span: 30 calls in 3 days.
  later_alone.busiest = {later.day, 30, 3};
  later_alone.resets = later_alone.gaps = 1;
  // A span ends on the entry's own day: 3 days up to 4 March are the 2nd, 3rd and 4th, so the
  // first one covered is 4 - 3 + 1 = 2 March.
  later_alone.first_covered = CivilDayOf(2027, 3, 2).number;
  later_alone.last_entry = later.day.number;
  // The opening day adds one entry and nothing else, so the pair differs from `later` alone in
  // that field only.
  opening_then_later = later_alone;
  opening_then_later.entries = 2;
  broken_then_later = later_alone;  // a day of no known calls is beaten by any
  // Plain sums, the negative one included: -4 + 30 calls, 1 + 1 messages, 2 + 2 downloads, 3 + 3
  // uploads. The spans add up the same way, 1 + 3 = 4 days. The busiest day stays the later one,
  // and the gap count stays 1, because the broken day's span is a single day.
  broken_then_later.activity = {.calls = 26, .messages = 2, .downloads = 4, .uploads = 6};
  broken_then_later.days = 4;
  broken_then_later.entries = 2;
  broken_then_later.resets = 2;
  // One missed night is a gap as well as several.
  NodeDay after_one = later;
  // A span of 2 ending on 4 March leaves out one night, the 3rd, which is then the first day
  // covered.
  after_one.span_days = 2;
  PeriodSummary after_one_alone = later_alone;
  after_one_alone.days = 2;
  after_one_alone.busiest.span_days = 2;
  after_one_alone.first_covered = CivilDayOf(2027, 3, 3).number;
  struct Case {
    const char* name;
    std::vector<NodeDay> days;
    PeriodSummary expected;
  } cases[] = {
      {"a node's first day alone", {opening}, only_opening},
      {"a day after one missed night alone", {after_one}, after_one_alone},
      {"its first day, then another", {opening, later}, opening_then_later},
      {"a day after missed nights alone", {later}, later_alone},
      {"a day of fewer calls than none, then another", {broken, later}, broken_then_later}};
  for (const Case& c : cases) {
    std::vector<PeriodSummary> periods;
    Rollup rollup(Period::kMonth, 0, true, kBeforeEveryDay, kAfterEveryDay,
                  [&](const PeriodSummary& p) { periods.push_back(p); });
    for (const NodeDay& day : c.days) rollup.Add(day);
    rollup.Finish();
    // The month has to come out exactly once, from Finish, as no case has a day in a later month.
    ASSERT_EQ(periods.size(), 1u) << c.name;
    ExpectSamePeriod(periods[0], c.expected, c.name);
  }
}

// The periods that close together come in one call, in node order, as the
// periods one by one come, and so do a night's days handed on at once:
// a board's nights, nights with holes, nodes in any order within a period,
// one node of many, a range.
TEST(Series, PeriodsClosingTogetherComeAtOnce) {
  auto day_of = [](int node, int date, int64_t calls) {
    NodeDay day;
    day.day = CivilDayOf(2027, 3, date);
    day.node = node;
    // March 1st is each node's first day and has no span, though its activity is filled in and
    // must not count. After that the span is 2 on odd dates and 1 on even ones, so gaps occur with
    // no need for the nights to leave any.
    day.first = date == 1;
    day.activity = {.calls = calls, .messages = node, .downloads = date, .uploads = 1};
    day.span_days = date == 1 ? 0 : 1 + date % 2;
    // The calls passed below are 7 * node + 3, which 5 divides for nodes 1 and 6 (10 and 45), so
    // some nodes have resets and others none.
    day.reset = calls % 5 == 0;
    return day;
  };
  struct Case {
    const char* name;
    Period period;
    bool all_nodes;
    std::vector<std::vector<int>> nights;  // the nodes of each night from March 1st
    int from = 1, to = 31;                 // the range, its days of March
  } cases[] = {
      {"a board's nights", Period::kDay, true, {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}},
      {"nights with holes", Period::kDay, true, {{0, 2, 3}, {1}, {0, 3, 7}, {}, {5, 6}}},
      {"a night's nodes in any order", Period::kDay, true, {{0, 1}, {3, 1, 2}, {0, 4}}},
      {"a week's nodes in any order", Period::kWeek, true, {{3, 1}, {0, 2}, {4}, {1, 0}}},
      {"weeks with a hole",
       Period::kWeek,
       true,
       {{0, 1, 4}, {0, 1, 4}, {0}, {1}, {2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {9}, {8}}},
      {"one node of many", Period::kDay, false, {{0, 1, 2}, {1, 2}, {0, 2}, {2}}},
      {"the range's nights", Period::kDay, true, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, 2, 4},
  };
  for (const Case& c : cases) {
    // 1 March 2027 is a Monday, so the first seven nights make one week and the eighth opens the
    // next. In "weeks with a hole" that second week gets node 9 and then node 8, and must still
    // come out as 8, 9.
    const DayNumber from = CivilDayOf(2027, 3, c.from).number,
                    to = CivilDayOf(2027, 3, c.to).number;
    // Three roll-ups get the same days: one hands on period by period, one hands on all that close
    // together, and one is also fed a whole night at a time. The first is the measure for the
    // other two.
    std::vector<PeriodSummary> one_by_one, at_once, by_nights;
    std::vector<size_t> calls;  // the periods of each call
    // The 2 is the node followed when all_nodes is false, which is so only in "one node of many".
    Rollup each(c.period, 2, c.all_nodes, from, to,
                [&](const PeriodSummary& p) { one_by_one.push_back(p); });
    Rollup together(c.period, 2, c.all_nodes, from, to,
                    Rollup::PeriodsSink([&](std::span<const PeriodSummary> periods) {
                      calls.push_back(periods.size());
                      for (const PeriodSummary& p : periods) {
                        // A call must not mix periods: all it hands on start on the same day, and
                        // differ by node.
                        EXPECT_EQ(p.start.number, periods.front().start.number) << c.name;
                        at_once.push_back(p);
                      }
                    }));
    // A night at a time, as a reducer hands them on.
    Rollup nights(c.period, 2, c.all_nodes, from, to,
                  Rollup::PeriodsSink([&](std::span<const PeriodSummary> periods) {
                    by_nights.insert(by_nights.end(), periods.begin(), periods.end());
                  }));
    // Night 0 is March 1st, hence the + 1 on the date. An empty night still reaches AddNight, with
    // no days in it.
    for (size_t night = 0; night < c.nights.size(); ++night) {
      std::vector<NodeDay> days;
      for (int node : c.nights[night]) {
        const NodeDay day = day_of(node, static_cast<int>(night) + 1, 7 * node + 3);
        each.Add(day);
        together.Add(day);
        days.push_back(day);
      }
      nights.AddNight(days);
    }
    each.Finish();
    together.Finish();
    nights.Finish();
    // ASSERT, since the loop below reads one_by_one at the same index; a shorter list would be
    // read past its end.
    ASSERT_EQ(by_nights.size(), one_by_one.size()) << c.name;
    EXPECT_EQ(nights.Handed(), each.Handed()) << c.name;
    for (size_t i = 0; i < by_nights.size(); ++i) {
      ExpectSamePeriod(by_nights[i], one_by_one[i],
                       c.name + std::string(", by nights, period ") + std::to_string(i));
    }
    ASSERT_EQ(at_once.size(), one_by_one.size()) << c.name;
    EXPECT_EQ(together.Handed(), each.Handed()) << c.name;
    for (size_t i = 0; i < at_once.size(); ++i) {
      ExpectSamePeriod(at_once[i], one_by_one[i],
                       c.name + std::string(", period ") + std::to_string(i));
      // Strictly less, so within a period's nodes a repeat fails as well as a wrong order. The
      // first entry has none before it to compare with.
      if (i > 0 && at_once[i].start.number == at_once[i - 1].start.number) {
        EXPECT_LT(at_once[i - 1].node, at_once[i].node) << c.name;
      }
    }
    // One call a period's end, however many nodes it holds.
    std::set<DayNumber> starts;
    // Each call holds a single start, so equal counts mean that no period's end was split over two
    // calls. Three nights of four nodes, by day, give 12 periods in 3 calls.
    for (const PeriodSummary& p : at_once) starts.insert(p.start.number);
    EXPECT_EQ(calls.size(), starts.size()) << c.name;
  }
}

TEST(Series, RollUpsByPeriod) {
  // Monday 30 November to Tuesday 8 December 2026, with a gap and a reset.
  std::string history =
      HistoryBytes({At(0, "11/30/26", 100), At(0, "12/01/26", 110), At(0, "12/04/26", 140),
                    At(0, "12/07/26", 5), At(0, "12/08/26", 25)});
  FakeHost host;
  host.AddFile("Quorvelt.Dat", history);
  struct Case {
    Period period;
    // The entries give no activity on 30 November, then 10 calls, 30 over 3 days, 5 after the
    // reset over 3 days, and 20. A gap belongs whole to the period of the entry that ends it: the
    // 5 on 7 December cover the 5th and 6th too, so week 50 has 3 + 1 = 4 days though only two of
    // its own have passed. November has an entry and so a row, all zeros.
    std::vector<std::tuple<std::string, int64_t, int64_t, int64_t, int64_t>> rows;
    // name, calls, days, resets, gaps
  } cases[] = {
      {Period::kWeek, {{"2026-W49", 40, 4, 0, 1}, {"2026-W50", 25, 4, 1, 1}}},
      {Period::kMonth, {{"2026-11", 0, 0, 0, 0}, {"2026-12", 65, 8, 1, 2}}},
      {Period::kYear, {{"2026", 65, 8, 1, 2}}},
  };
  for (const Case& c : cases) {
    DosFiles files(host);
    std::vector<PeriodSummary> periods;
    Rollup rollup(c.period, 0, false, kBeforeEveryDay, kAfterEveryDay,
                  [&](const PeriodSummary& p) { periods.push_back(p); });
    SeriesReducer reducer([&](const NodeDay& day) { rollup.Add(day); });
    ASSERT_TRUE(ReadHistorySeries(files, "Quorvelt.Dat", reducer).ok());
    rollup.Finish();
    // The roll-up closes a month even when its only day is a node's first, so the monthly case has
    // two rows and not one.
    ASSERT_EQ(periods.size(), c.rows.size());
    for (size_t i = 0; i < periods.size(); ++i) {
      const auto& [name, calls, days, resets, gaps] = c.rows[i];
      EXPECT_EQ(PeriodName(periods[i].start, c.period), name);
      EXPECT_EQ(periods[i].activity.calls, calls) << name;
      EXPECT_EQ(periods[i].days, days) << name;
      EXPECT_EQ(periods[i].resets, resets) << name;
      EXPECT_EQ(periods[i].gaps, gaps) << name;
    }
  }
  // 8.125 is exact in binary. A period that covers no days, such as November above, averages 0 and
  // not a division by zero.
  EXPECT_DOUBLE_EQ(DailyAverage(65, 8), 8.125);
  EXPECT_DOUBLE_EQ(DailyAverage(5, 0), 0.0);
  // ISO weeks at the turn of a year: 1 January 2027 is in 2026's week 53.
  EXPECT_EQ(PeriodName(PeriodStart(CivilDayOf(2027, 1, 1), Period::kWeek), Period::kWeek),
            "2026-W53");
  // A week is named by the year its Thursday falls in. 1 January 2026 is itself a Thursday, so its
  // week is 2026's first though it starts on 29 December 2025; the Thursday of the week above is
  // 31 December 2026.
  EXPECT_EQ(PeriodName(PeriodStart(CivilDayOf(2026, 1, 1), Period::kWeek), Period::kWeek),
            "2026-W01");
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

// `records` entries of three nodes, a night for every three, with a short
// record after them when `tail` is set.
std::string ManyNights(int32_t records, bool tail) {
  std::string h;
  for (int32_t i = 0; i < records; ++i) {
    // Records 0, 1 and 2 are night 0's nodes 2, 1 and 0, in the descending order of a block. Calls
    // are the night's number times 3, 2 and 1 for those nodes, so no counter ever falls and no
    // reset occurs.
    const int32_t night = i / 3;
    const CivilDay d = CivilDayOfNumber(CivilDayOf(2000, 1, 1).number + night);
    char text[16];
    // The longest use here, 24575 records, is 8192 nights from 1 January 2000 and ends in 2022, so
    // the two-digit year always reads back as the same year.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    h += HistoryBytes({At(static_cast<int16_t>(2 - i % 3), text, night * (3 - i % 3))});
  }
  return tail ? h + std::string(11, '\x07') : h;
}

// Every week, month and year a period can start on, named as printf's
// %04d-W%02d, %04d-%02d and %04d write them, and years past four digits.
TEST(Series, PeriodNamesAsPrintfWritesThem) {
  char want[32];
  for (DayNumber d = CivilDayOf(1899, 12, 25).number; d <= CivilDayOf(2101, 1, 1).number; d += 7) {
    const CivilDay monday = PeriodStart(CivilDayOfNumber(d), Period::kWeek);
    // Monday + 3 is the week's Thursday, whose calendar year is the one the week is named by.
    const CivilDay thursday = CivilDayOfNumber(monday.number + 3);
    // Whole weeks since 1 January, plus one: a Thursday on 1 January gives 0 / 7 + 1 = 1, and 31
    // December 2026, 364 days on, gives 52 + 1 = 53.
    const int week =
        static_cast<int>((thursday.number - CivilDayOf(thursday.year, 1, 1).number) / 7 + 1);
    std::snprintf(want, sizeof want, "%04d-W%02d", thursday.year, week);
    ASSERT_EQ(PeriodName(monday, Period::kWeek), want);
  }
  for (int year : {0, 1, 9, 99, 999, 1899, 1980, 2026, 2079, 9999, 10000, 123456}) {
    for (int month = 1; month <= 12; ++month) {
      const CivilDay first = CivilDayOf(year, month, 1);
      // %04d sets a least width and not a greatest: year 9 is written 0009, year 10000 keeps its
      // five digits.
      std::snprintf(want, sizeof want, "%04d-%02d", year, month);
      EXPECT_EQ(PeriodName(first, Period::kMonth), want);
    }
    std::snprintf(want, sizeof want, "%04d", year);
    EXPECT_EQ(PeriodName(CivilDayOf(year, 1, 1), Period::kYear), want);
  }
}

TEST(Series, BlocksGiveWhatRecordByRecordGives) {
  // The block is 8,192 records: its edges, and a short record after them.
  for (int32_t records : {1, 8191, 8192, 8193, 16384, 16385, 24575}) {
    // Three records make a night, so a block's edge can cut one: 8192 = 3 * 2730 + 2, and with
    // 8193 records the last night's node 0 is alone in the second block. It must still come out
    // together with nodes 1 and 2, and before them.
    for (bool tail : {false, true}) {
      const std::string history = ManyNights(records, tail);
      std::string one_by_one;
      SeriesReducer reducer([&](const NodeDay& day) { AppendExportCsv(one_by_one, day); });
      // The bound stops before a short tail, which a record-by-record caller has to report for
      // itself. That is why only the block reader's short_record count is checked below.
      for (size_t at = 0; at + DayTotals::kSize <= history.size(); at += DayTotals::kSize) {
        reducer.Add(DecodeDayTotals(history.data() + at));
      }
      // Add holds the latest night back in case a rerun replaces it, so without this the last
      // night would be missing from the text.
      reducer.Finish();
      std::string blocks;
      FakeHost host;
      host.AddFile("Quorvelt.Dat", history);
      DosFiles files(host);
      SeriesReducer read([&](const NodeDay& day) { AppendExportCsv(blocks, day); });
      ASSERT_TRUE(ReadHistorySeries(files, "Quorvelt.Dat", read).ok());
      EXPECT_EQ(blocks, one_by_one) << records << (tail ? " and a short record" : "");
      EXPECT_EQ(read.Skips().short_record, tail ? 1 : 0) << records;
      // A block at a time: the read after the last block's is never made,
      // and a failed one is the reader's failure.
      const int32_t reads = (records + 8191) / 8192;
      // Failing the last read needed must make the whole reading fail; failing the one after it
      // must go unnoticed.
      for (int failing : {reads, reads + 1}) {
        FakeHost failing_host;
        failing_host.AddFile("Quorvelt.Dat", history);
        failing_host.FailOn(FakeHost::Op::kRead, "Quorvelt.Dat", HostError::kIo, failing);
        DosFiles failing_files(failing_host);
        SeriesReducer unread([](const NodeDay&) {});
        // Both sides are truth values, so this demands a failure in the first run and success in
        // the second.
        EXPECT_EQ(!ReadHistorySeries(failing_files, "Quorvelt.Dat", unread).ok(), failing == reads)
            << records << ", read " << failing << " fails";
      }
    }
  }
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

TEST(Series, BlockPathsGiveWhatEachRecordGives) {
  // The reducer's loops over a block against its record-by-record path, for
  // every node and for one, across the block's edges.
  for (uint32_t seed : {1u, 2u, 3u}) {
    // The seed changes the length as well as the contents, so the three histories do not all end
    // at the same place in their last block.
    const std::string history = Mixed(seed, 20000 + static_cast<int32_t>(seed));
    for (int follow : {-1, 0, 3, 41}) {
      std::string one_by_one, blocks;
      SeriesReducer reducer([&](const NodeDay& day) { AppendExportCsv(one_by_one, day); });
      if (follow >= 0) reducer.FollowOnly(follow);
      for (size_t at = 0; at + DayTotals::kSize <= history.size(); at += DayTotals::kSize) {
        reducer.Add(DecodeDayTotals(history.data() + at));
      }
      reducer.Finish();
      FakeHost host;
      host.AddFile("Quorvelt.Dat", history);
      DosFiles files(host);
      // One side takes days singly and the other takes nights whole, so equal texts also show that
      // the days within a night lie in node order. The type is spelled out to make plain which
      // constructor is meant.
      SeriesReducer read(SeriesReducer::NightSink([&](std::span<const NodeDay> days) {
        for (const NodeDay& day : days) AppendExportCsv(blocks, day);
      }));
      if (follow >= 0) read.FollowOnly(follow);
      ASSERT_TRUE(ReadHistorySeries(files, "Quorvelt.Dat", read).ok());
      const std::string what = "seed " + std::to_string(seed) + ", node " + std::to_string(follow);
      EXPECT_EQ(blocks, one_by_one) << what;
      // Two empty texts would be equal too; this makes sure that each node followed really has
      // days in the history.
      EXPECT_FALSE(one_by_one.empty()) << what;
      const SeriesSkips a = reducer.Skips(), b = read.Skips();
      // short_record is left out, because the record-by-record side has no file end to notice and
      // never counts one.
      EXPECT_EQ(std::tie(a.replaced, a.out_of_order, a.bad_day),
                std::tie(b.replaced, b.out_of_order, b.bad_day))
          << what;
      if (follow < 0) {
        // The product is above zero only when all three counts are, so the history is known to
        // reach each kind of skip. A single followed node need not meet all of them.
        EXPECT_GT(a.replaced * a.out_of_order * a.bad_day, 0) << what;
      }
    }
  }
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

TEST(Series, ANodesDayIsFoundInItsNight) {
  // Only the node number is set, the one field NodeDayOf looks at.
  auto night = [](std::initializer_list<int> nodes) {
    std::vector<NodeDay> days;
    for (int n : nodes) {
      NodeDay day;
      day.node = n;
      days.push_back(day);
    }
    return days;
  };
  // The cases reach each way through the lookup. In {2, 3, 4} node 3 is at the guess, 3 - 2 = 1.
  // In {0, 2, 5, 9} node 2's guess holds 5, and node 5's guess is past the end, so both are found
  // by halves; node 4 lands on 5 there and is not found. Nodes below the first or above the last
  // are refused before any guess.
  struct Case {
    std::vector<NodeDay> days;
    int node;
    int at;  // its place, -1 when not there
  };
  const Case cases[] = {
      {night({0, 1, 2, 3}), 0, 0}, {night({0, 1, 2, 3}), 3, 3},  {night({0, 1, 2, 3}), 4, -1},
      {night({2, 3, 4}), 3, 1},    {night({2, 3, 4}), 1, -1},    {night({0, 2, 5, 9}), 5, 2},
      {night({0, 2, 5, 9}), 9, 3}, {night({0, 2, 5, 9}), 4, -1}, {night({0, 2, 5, 9}), 2, 1},
      {night({1, 40, 41}), 41, 2}, {night({}), 0, -1},           {night({7}), 7, 0},
  };
  for (const Case& c : cases) {
    // The result points into c.days itself, so its distance from the start is its place.
    const NodeDay* found = NodeDayOf(c.days, c.node);
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.days.data()), c.at)
        << "node " << c.node << " of " << c.days.size();
  }
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

// The reducer takes a night's day from the night before's where it can:
// for every stamp a history can hold, that day is the one its stamp names.
TEST(Series, TheNextNightsDayIsTheOneItsStampNames) {
  int taken = 0;
  // Counted in an int, and stopping one short of INT16_MAX, because s + 1 below has to fit a
  // stamp.
  for (int s = INT16_MIN; s < INT16_MAX; ++s) {
    CivilDay day, next, named;
    if (!CivilDayOfStamp(static_cast<DayStamp>(s), &day)) continue;
    // False is an allowed answer, as at a month's last day, so such nights are passed over and
    // only the days it does give are checked.
    if (!NextNightInMonth(static_cast<DayStamp>(s), day, &next)) continue;
    ASSERT_TRUE(CivilDayOfStamp(static_cast<DayStamp>(s + 1), &named)) << s;
    // The day number is compared along with year, month and day, since a next day worked out
    // without a conversion has to carry all four forward.
    ASSERT_EQ(std::tie(next.year, next.month, next.day, next.number),
              std::tie(named.year, named.month, named.day, named.number))
        << s;
    ++taken;
  }
  // A function that always answered false would pass every check in the loop, so the nights really
  // taken are counted.
  EXPECT_GT(taken, 30000);  // most nights
}

}  // namespace
}  // namespace quorvelt
