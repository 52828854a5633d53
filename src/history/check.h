// What `check` and `nights` tell of a history, one run's block at a time:
// the memory they keep is fixed (a slot per possible day), never a copy of
// the history.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/grouped.h"
#include "history/runs.h"

namespace quorvelt {

using LineSink = std::function<void(std::string_view)>;

// Which runs record a night again, as check and nights both tell it, given
// each block with the one after it: a night's first run records it; a run
// cut short and the whole run right after it the same night are one record
// of the night (the whole run stands as its first), unless a run before them
// recorded the night whole; any other run of a night already recorded is a
// doubled night.
class NightRuns {
 public:
  NightRuns();
  struct Verdict {
    bool first = false;    // the night's first record
    bool doubled = false;  // a doubled night, of the run `first_record`-`last_record`
    bool rerun = false;    // cut short, and run again whole by the block after it
    int32_t first_record = 0, last_record = 0;
  };
  Verdict Judge(const RunBlock& block, const RunBlock* next);

 private:
  std::vector<int32_t> first_of_day_, last_of_day_;  // the first run of each day, 0 when none
  std::vector<bool> whole_of_day_;                   // a run of the day wrote node 0's record
  bool reruns_cut_ = false;  // the block judged next runs again the one judged last
};

// Finds, in file order: doubled nights, nights without node 0's record (no
// bulletin row), runs cut short and run again whole right after, days that
// go backwards, days out of range, nights missing between runs, and a torn
// tail.
class HistoryChecker {
 public:
  explicit HistoryChecker(LineSink line);
  // Each block is judged once the next is given (or at Finish).
  void Add(const RunBlock& block) { pairs_.Add(block); }
  // The torn tail, then the summary; returns the number of findings.
  int Finish(std::string_view name, const HistoryShape& shape);

 private:
  void Judge(const RunBlock& block, const RunBlock* next);
  void Found(const std::string& text);

  LineSink line_;
  BlockPairs pairs_;
  NightRuns night_runs_;
  bool have_last_ = false;
  DayNumber last_number_ = 0;
  DayNumber low_number_ = 0, high_number_ = 0;
  std::string last_night_;
  int32_t runs_ = 0, nights_ = 0;
  int findings_ = 0;
};

// Lists each night with the runs that recorded it: one line a run, a run
// that check calls a doubled night marked so.
class NightLister {
 public:
  explicit NightLister(LineSink line);
  // Each block is listed once the next is given (or at Finish).
  void Add(const RunBlock& block) { pairs_.Add(block); }
  void Finish(const HistoryShape& shape);

 private:
  void List(const RunBlock& block, const RunBlock* next);

  LineSink line_;
  BlockPairs pairs_;
  NightRuns night_runs_;
  std::vector<int32_t> runs_of_day_;
  bool have_last_ = false;
  DayStamp last_day_ = 0;
  int32_t runs_ = 0, nights_ = 0;
};

// "records 4-6", or "record 4" for one.
std::string RecordSpan(int32_t first, int32_t last);
// The night as the sysop reads it: "1991-12-20", or "day -32768 (no date)".
std::string NightName(DayStamp day);

}  // namespace quorvelt
