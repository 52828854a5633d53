// A node's series: its history entries in file order, reduced as they come,
// and each day's activity against the node's previous day.
//
// - A node is a statistics record's place: node 0 is PCBSTATS.DAT's record 1
//   (the whole board), node N record N + 1: the history's sourceIndex.
// - An entry for the same day as the node's previous one replaces it (the
//   job ran twice that night: the later one counts); an entry for a night
//   the file had already moved past (any node's later night) is out of
//   order and skipped, so the days come out in date order; one whose day is
//   out of range, or a short last record, is skipped. Every skip is counted.
// - A day's activity is each counter less the same counter on the node's
//   previous day; a counter lower than before was reset, so its activity is
//   its new value and the day is marked. A node's first day has none.
// - Days without an entry are not filled in: the next day's activity covers
//   them, and its span in days says how many.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "report/day_text.h"
#include "stats/counters.h"
#include "stats/day_totals.h"

namespace quorvelt {

struct NodeDay {
  CivilDay day;
  int node = 0;
  Counters totals;
  bool first = true;  // the node's first day: no activity, no span
  Counters activity;
  int64_t span_days = 0;
  bool reset = false;
};

// A counter's activity over a day: its rise since the entry before, or,
// where it fell (it was reset), its new value.
constexpr int64_t CounterActivity(int64_t now, int64_t before) {
  return now < before ? now : now - before;
}

// `node`'s day among a night's `days` (in node order, a node at most once),
// or null: where a board's nights put it, else by halves.
inline const NodeDay* NodeDayOf(std::span<const NodeDay> days, int node) {
  if (days.empty() || node < days.front().node || node > days.back().node) return nullptr;
  const size_t guess = static_cast<size_t>(node - days.front().node);
  if (guess < days.size() && days[guess].node == node) return &days[guess];
  const auto at = std::lower_bound(days.begin(), days.end(), node,
                                   [](const NodeDay& d, int n) { return d.node < n; });
  return at != days.end() && at->node == node ? &*at : nullptr;
}

// The day of stamp + 1, from `day` (stamp's) without converting it, when it
// is the next day of the same month (as most nights of a history are);
// false when a month or the history's last day may lie between.
bool NextNightInMonth(DayStamp stamp, const CivilDay& day, CivilDay* next);

struct SeriesSkips {
  int64_t replaced = 0;      // same day as the node's previous entry: the later one counts
  int64_t out_of_order = 0;  // a night earlier than one the file had reached
  int64_t bad_day = 0;       // a day the history cannot hold
  int64_t short_record = 0;  // the file ends in part of a record
  int64_t Total() const { return replaced + out_of_order + bad_day + short_record; }
};

// Takes history records in file order and hands on the reduced days in date
// order, then node order. Blocks come night by night, so a night's days are
// handed on once the file has moved on to a later night; a later entry for
// a night already handed on is out of order. Memory grows with the nodes,
// not the history.
class SeriesReducer {
 public:
  using Sink = std::function<void(const NodeDay&)>;
  // A night's days at once, in node order: one call a night, not a day.
  using NightSink = std::function<void(std::span<const NodeDay>)>;
  explicit SeriesReducer(Sink sink) : sink_(std::move(sink)) {}
  explicit SeriesReducer(NightSink sink) : night_sink_(std::move(sink)) {}
  // Follows one node only: the others only move the night on, their skips
  // uncounted.
  void FollowOnly(int node) { only_node_ = node; }

  void Add(const DayTotals& entry);
  // `count` records of the file as they lie on disk: what a block read
  // hands on. Gives what Add gives record by record.
  void AddRecords(const char* records, int32_t count);
  void AddShortRecord() { ++skips_.short_record; }
  // Hands on every day still held.
  void Finish();
  const SeriesSkips& Skips() const { return skips_; }

 private:
  struct NodeState {
    bool pending = false;  // an entry of the frontier's night waits: a later one may replace it
    bool has_previous = false;
    Counters previous;
    DayNumber previous_number = 0;
  };
  void FlushPending();
  // The waiting entry's day, reduced against the node's previous one.
  void Reduce(const NodeState& state, NodeDay& day, int node, const Counters& totals) const;
  // The night of `stamp`, worked out once a block; false when out of range.
  bool Night(DayStamp stamp);
  void AddFollowed(const DayTotals& entry);
  void AddEveryNode(const char* records, const char* end);
  void AddOneNode(const char* records, const char* end);
  // The entry waits in `node`'s state unless one of the night already does.
  void Hold(size_t node, const Counters& totals);

  Sink sink_;
  NightSink night_sink_;
  std::vector<NodeState> nodes_;  // by node number
  size_t node_count_ = 0;         // their count, kept: not worked out from the vector an entry
  // Each waiting entry's day, reduced as it comes, by node number: when the
  // night's nodes run without a hole (as a board's do) they are handed on
  // from here as they lie, in node order, with no copy.
  std::vector<NodeDay> waiting_;
  std::vector<int> pending_nodes_;  // the first pending_count_ wait, as many places as nodes
  size_t pending_count_ = 0;
  int lowest_pending_ = 0, highest_pending_ = 0;
  std::vector<NodeDay> night_;  // a night with holes between its nodes, gathered in node order
  int only_node_ = -1;
  DayNumber frontier_ = kBeforeEveryDay;  // the latest night the file has reached
  DayStamp cached_stamp_ = 0;
  bool stamp_cached_ = false, cached_valid_ = false;
  CivilDay cached_day_;
  SeriesSkips skips_;
};

// ReadHistorySeries's answer for a history past 2 GiB, which the record
// offsets of the file layer cannot address; no DOS error number is negative.
constexpr int16_t kHistoryTooLarge = -2;

// Reads the history named `name` through `files` in one pass, in blocks of
// records, whole records only (a run appending at that moment neither blocks
// it nor is blocked), into `reducer`. A failure is the DOS error number, or
// kHistoryTooLarge.
Status ReadHistorySeries(DosFiles& files, const std::string& name, SeriesReducer& reducer);

// The same reading, for a caller that does more with the records than reduce
// them: `each` is handed every block of whole records in file order, then
// `done` once the file is read to its end (true when it ends in part of a
// record), before the result of closing it is given; neither after a
// failure to read.
using RecordBlockSink = std::function<void(const char* records, int32_t count)>;
Status ReadHistoryBlocks(DosFiles& files, const std::string& name, const RecordBlockSink& each,
                         const std::function<void(bool torn)>& done);

}  // namespace quorvelt
