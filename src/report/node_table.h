// The nodes of a range side by side: each node's activity, its share of the
// board's calls (node 0 is the whole board) and its busiest day by calls
// per day of the entry's span. Holds one row per node.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "report/per_day.h"
#include "report/series.h"
#include "stats/counters.h"

namespace quorvelt {

struct NodeRow {
  int node = 0;
  Counters activity;
  int64_t days = 0;   // days the activity covers
  bool busy = false;  // a day with activity: `busiest` holds it
  NodeDay busiest;
};

class NodeTally;

class NodeTable {
 public:
  explicit NodeTable(DayRange range) : range_(range) {}
  void Add(const NodeDay& day);
  // A night's days in node order, as the reducer hands them on.
  void AddNight(std::span<const NodeDay> days);
  // The nodes with an entry in the range, by number.
  std::vector<NodeRow> Rows() const;
  // A node's calls as a share of the board's (node 0's), 0 to 1 and more
  // (nodes may count calls the board does not); -1 when the board had no
  // calls.
  double CallShare(const NodeRow& row) const;

 private:
  void Count(NodeRow& row, const NodeDay& day);

  friend class NodeTally;
  DayRange range_;
  std::vector<NodeRow> rows_;  // by node number
  std::vector<char> seen_;     // bytes: every day of every node tests its node's
};

// The same table straight from the history's records, for a caller that
// needs no node's days but its own: by SeriesReducer's rules (a night's
// later entry counts; a night the file had moved past, or a day no history
// holds, is passed over), with each entry held as its four totals and
// reduced against the node's day before only when the node's next night
// comes (or the history ends), not night by night. A whole NodeDay is made
// only for a node's busiest day.
class NodeTally {
 public:
  explicit NodeTally(DayRange range)
      : table_(range), every_night_(range.from == kBeforeEveryDay && range.to == kAfterEveryDay) {}
  // Hands on `node`'s days too, one a call in date order, each as
  // SeriesReducer would reduce it (and as its night sink takes it): for a
  // caller that needs that node's days beside every node's table, with no
  // reducer of its own.
  using DaySink = SeriesReducer::NightSink;
  void Follow(int node, DaySink sink) {
    followed_ = node >= 0 ? static_cast<size_t>(node) : SIZE_MAX;
    sink_ = std::move(sink);
  }
  // `count` records as they lie on disk, in file order.
  void AddRecords(const char* records, int32_t count);
  // Counts the entries still held; the table is then whole.
  void Finish();
  const NodeTable& Table() const { return table_; }
  NodeTable TakeTable() && { return std::move(table_); }

 private:
  // A record's four counters as the file lays them out (messages, calls,
  // uploads, downloads).
  using Stored = std::array<int32_t, 4>;
  // Everything of a node in one place, the table made from it at the end.
  // A node's activity over its days in the range adds up to its last
  // totals less those before its first, but for the resets: a reset day's
  // activity is its new value, so what the counter held before is added
  // back (`reset_back`, in the file's order). So are its days.
  struct Held {
    Stored waiting{}, previous{};
    DayNumber waiting_night = kNone, previous_night = kNone;
    bool seen = false, counted = false;
    Stored first_before{}, last{};  // before the first day counted, at the last
    DayNumber first_before_night = 0, last_night = 0;
    std::array<int64_t, 4> reset_back{};
    // The busiest day: its night, span and the entries it was reduced from.
    // Before the first, 0 a day less one: any day's calls beat it.
    DayNumber best_night = 0;
    int64_t best_span = 0, best_calls = -1;
    Stored best_now{}, best_before{};
  };
  static constexpr DayNumber kNone = kBeforeEveryDay;  // no night: no day is numbered so
  // The night of `stamp`: false when no history holds it, or the file has
  // moved past it.
  bool Night(DayStamp stamp);
  void Grow(size_t node);
  // The node's held entry, a day of the table when the range holds it.
  void Count(Held& h) const;
  // The followed node's held entry as its day, handed on.
  void Hand(const Held& h) const;

  NodeTable table_;
  bool every_night_;            // the range holds every night: none is asked
  std::vector<Held> held_;      // by node number
  size_t followed_ = SIZE_MAX;  // no node of a record is numbered so
  DaySink sink_;
  CivilDay followed_day_;                 // the night of the followed node's held entry
  DayNumber frontier_ = kBeforeEveryDay;  // the latest night the file has reached
  DayStamp stamp_ = 0;
  bool stamp_known_ = false, stamp_valid_ = false;
  CivilDay stamp_day_;
};

}  // namespace quorvelt
