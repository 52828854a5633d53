#include "report/series.h"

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
  ReportDay day;
  if (!ReportDayOf(entry.day, &day)) {
    ++skips_.bad_day;
    return;
  }
  const int node = static_cast<uint16_t>(entry.sourceIndex);
  NodeState& state = nodes_[node];
  NodeDay next;
  next.day = day;
  next.node = node;
  next.totals = {entry.calls, entry.messages, entry.downloads, entry.uploads};
  if (state.pending) {
    if (day.serial < state.pending->day.serial) {
      ++skips_.out_of_order;
      return;
    }
    if (day.serial == state.pending->day.serial) {
      ++skips_.replaced;
      state.pending->totals = next.totals;
      return;
    }
    Emit(state);
  }
  state.pending = next;
  pending_days_.insert(day.serial);
  FlushBefore(*pending_days_.begin());
}

void SeriesReducer::Emit(NodeState& state) {
  NodeDay day = *state.pending;
  pending_days_.erase(pending_days_.find(day.day.serial));
  if (state.previous) {
    const Counters& before = *state.previous;
    day.first = false;
    day.span_days = day.day.serial - state.previous_serial;
    day.activity = {Activity(day.totals.calls, before.calls, &day.reset),
                    Activity(day.totals.messages, before.messages, &day.reset),
                    Activity(day.totals.downloads, before.downloads, &day.reset),
                    Activity(day.totals.uploads, before.uploads, &day.reset)};
  }
  state.previous = day.totals;
  state.previous_serial = day.day.serial;
  state.pending.reset();
  ready_.emplace(std::make_pair(day.day.serial, day.node), day);
}

void SeriesReducer::FlushBefore(int64_t serial) {
  // A day earlier than every node's latest can gain no more entries.
  while (!ready_.empty() && ready_.begin()->first.first < serial) {
    sink_(ready_.begin()->second);
    ready_.erase(ready_.begin());
  }
}

void SeriesReducer::Finish() {
  for (auto& [node, state] : nodes_) {
    if (state.pending) Emit(state);
  }
  FlushBefore(INT64_MAX);
}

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
