// Test fixtures: a small board's history, reduced, whose figures the tests
// work out by hand.
#pragma once

#include <vector>

#include "dates/calendar.h"
#include "report/series.h"
#include "stats/day_totals.h"
#include "stats/testing/test_records.h"

namespace quorvelt {

// An entry of node `node` on the day written MM/DD/YY; downloads and uploads
// follow the calls (a hundredth and a thousandth of them).
inline DayTotals Entry(int16_t node, const char* day, int32_t calls, int32_t messages) {
  return DayRecord(node, DayStampFromText(day), messages, calls, calls / 1000, calls / 100);
}

inline std::vector<NodeDay> Reduced(const std::vector<DayTotals>& entries) {
  std::vector<NodeDay> days;
  SeriesReducer reducer([&](const NodeDay& day) { days.push_back(day); });
  for (const DayTotals& e : entries) reducer.Add(e);
  reducer.Finish();
  return days;
}

// Board (node 0) and node 1 from Sunday 29 November to Friday 11 December
// 2026. The board misses 5 to 7 December (its 8 December entry covers 4
// days, 300 calls a day), passes its 1,000,000th call in that gap and its
// 100,000th message on 30 November, and is reset on 10 December. Node 1
// misses 3 to 7 December.
//
//   board calls a day: 11/30 400, 12/01 300, 12/02 500, 12/03 200, 12/04 350,
//     12/05-12/08 300 each, 12/09 600, 12/10 250 (reset), 12/11 450
//   board messages a day: 35, 10, 10, 15, 20, 10 each, 30, 5 (reset), 20
//   node 1 calls a day: 11/30 150, 12/01 100, 12/02 200, 12/03-12/08 66.7
//     each (400), 12/09 300, 12/10 50, 12/11 100
inline std::vector<DayTotals> CraftedBoardEntries() {
  struct Night {
    const char* day;
    int32_t calls, messages;
    int32_t node1;  // -1: no entry for node 1
  } nights[] = {
      {"11/29/26", 998000, 99990, 100},   {"11/30/26", 998400, 100025, 250},
      {"12/01/26", 998700, 100035, 350},  {"12/02/26", 999200, 100045, 550},
      {"12/03/26", 999400, 100060, -1},   {"12/04/26", 999750, 100080, -1},
      {"12/08/26", 1000950, 100120, 950}, {"12/09/26", 1001550, 100150, 1250},
      {"12/10/26", 250, 5, 1300},         {"12/11/26", 700, 25, 1400},
  };
  std::vector<DayTotals> entries;
  for (const Night& n : nights) {
    // A night's block: the last statistics record first, the board's last.
    if (n.node1 >= 0) entries.push_back(Entry(1, n.day, n.node1, n.node1 / 10));
    entries.push_back(Entry(0, n.day, n.calls, n.messages));
  }
  return entries;
}
inline std::vector<NodeDay> CraftedBoard() { return Reduced(CraftedBoardEntries()); }

inline DayNumber DayNumberOf(int year, int month, int day) {
  return CivilDayOf(year, month, day).number;
}

}  // namespace quorvelt
