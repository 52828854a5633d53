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
  std::vector<int32_t> first_of_day_, last_of_day_;  // the first run of each day, 0 when none
  std::vector<bool> whole_of_day_;                   // a run of the day wrote node 0's record
  bool reruns_cut_ = false;  // the block judged next runs again the one judged last
  bool have_last_ = false;
  DayNumber last_number_ = 0;
  DayNumber low_number_ = 0, high_number_ = 0;
  std::string last_night_;
  int32_t runs_ = 0, nights_ = 0;
  int findings_ = 0;
};

// Lists each night with the runs that recorded it: one line a run.
class NightLister {
 public:
  explicit NightLister(LineSink line);
  void Add(const RunBlock& block);
  void Finish(const HistoryShape& shape);

 private:
  LineSink line_;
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
