#include "report/series.h"

#include <algorithm>

#include "dos/error_table.h"

namespace quorvelt {

namespace {

int64_t Activity(int64_t now, int64_t before, bool* reset) {
  if (now < before) {
    *reset = true;
    return now;
  }
  return now - before;
}

}  // namespace

void SeriesReducer::Add(const DayTotals& entry) {
  if (only_node_ >= 0 && static_cast<uint16_t>(entry.sourceIndex) != only_node_) return;
  // A night's block shares one day: it is worked out once.
  if (entry.day != cached_stamp_ || !stamp_cached_) {
    cached_valid_ = ReportDayOf(entry.day, &cached_day_);
    cached_stamp_ = entry.day;
    stamp_cached_ = true;
  }
  if (!cached_valid_) {
    ++skips_.bad_day;
    return;
  }
  const ReportDay& day = cached_day_;
  if (day.serial > frontier_) {
    FlushPending();
    frontier_ = day.serial;
  }
  const size_t node = static_cast<uint16_t>(entry.sourceIndex);
  if (node >= nodes_.size()) nodes_.resize(node + 1);
  NodeState& state = nodes_[node];
  const Counters totals{entry.calls, entry.messages, entry.downloads, entry.uploads};
  if (state.pending && day.serial == state.day.day.serial) {
    ++skips_.replaced;
    state.day.totals = totals;
    return;
  }
  const int64_t latest = state.pending ? state.day.day.serial : state.previous_serial;
  if (state.seen && day.serial <= latest) {
    ++skips_.out_of_order;
    return;
  }
  if (state.pending) Emit(state);  // only for a node's first entries that lag the frontier
  state.seen = true;
  state.pending = true;
  state.day = NodeDay{};
  state.day.day = day;
  state.day.node = static_cast<int>(node);
  state.day.totals = totals;
  if (!pending_nodes_.empty() && pending_nodes_.back() <= static_cast<int>(node)) {
    pending_descending_ = false;
  }
  pending_nodes_.push_back(static_cast<int>(node));
}

void SeriesReducer::Emit(NodeState& state) {
  NodeDay& day = state.day;
  if (state.has_previous) {
    const Counters& before = state.previous;
    day.first = false;
    day.span_days = day.day.serial - state.previous_serial;
    day.activity = {Activity(day.totals.calls, before.calls, &day.reset),
                    Activity(day.totals.messages, before.messages, &day.reset),
                    Activity(day.totals.downloads, before.downloads, &day.reset),
                    Activity(day.totals.uploads, before.uploads, &day.reset)};
  }
  state.previous = day.totals;
  state.previous_serial = day.day.serial;
  state.has_previous = true;
  state.pending = false;
  sink_(day);
}

void SeriesReducer::FlushPending() {
  // The night's entries, node by node; a node listed twice was handed on already.
  if (pending_descending_) {
    std::reverse(pending_nodes_.begin(), pending_nodes_.end());
  } else {
    std::sort(pending_nodes_.begin(), pending_nodes_.end());
  }
  for (int node : pending_nodes_) {
    if (nodes_[static_cast<size_t>(node)].pending) Emit(nodes_[static_cast<size_t>(node)]);
  }
  pending_nodes_.clear();
  pending_descending_ = true;
}

void SeriesReducer::Finish() { FlushPending(); }

int16_t ReadHistorySeries(DosFiles& files, const std::string& name, SeriesReducer& reducer) {
  // No lock: a shared one would make a nightly run's append fail.
  int16_t handle = files.DosOpen(name, Access::Read, Sharing::DenyNone);
  if (files.DosFailed()) return files.DosErrorNumber();
  const int32_t size = files.DosFileSize(handle);
  if (size < 0) {
    int16_t number = files.DosFailed() ? files.DosErrorNumber() : CodeToNumber(kCodeDiskFull);
    files.DosClose(handle);
    return number;
  }
  const int32_t records = size / DayTotals::kSize;
  char bytes[DayTotals::kSize];
  for (int32_t n = 1; n <= records; ++n) {
    files.DosGetRecord(handle, bytes, n, DayTotals::kSize);
    if (files.DosFailed()) {
      int16_t number = files.DosErrorNumber();
      files.DosClose(handle);
      return number;
    }
    reducer.Add(DecodeDayTotals(bytes));
  }
  if (size % DayTotals::kSize != 0) reducer.AddShortRecord();
  files.DosClose(handle);
  reducer.Finish();
  return files.DosFailed() ? files.DosErrorNumber() : 0;
}

}  // namespace quorvelt
