#include "report/series.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "dos/error_table.h"
#include "stats/history_shape.h"

namespace quorvelt {

namespace {

int64_t Activity(int64_t now, int64_t before, bool* reset) {
  if (now < before) *reset = true;
  return CounterActivity(now, before);
}

}  // namespace

bool NextNightInMonth(DayStamp stamp, const CivilDay& day, CivilDay* next) {
  // 12/31/79, read as 2079-12-31: the last day a history can hold.
  constexpr DayStamp kLastNight = 31368;
  if (day.day >= 28 || stamp >= kLastNight) return false;
  *next = day;
  ++next->day;
  ++next->number;
  return true;
}

bool SeriesReducer::Night(DayStamp stamp) {
  // A night's block shares one day: it is worked out once.
  if (stamp != cached_stamp_ || !stamp_cached_) {
    if (!(stamp_cached_ && cached_valid_ && stamp == cached_stamp_ + 1 &&
          NextNightInMonth(cached_stamp_, cached_day_, &cached_day_))) {
      cached_valid_ = CivilDayOfStamp(stamp, &cached_day_);
    }
    cached_stamp_ = stamp;
    stamp_cached_ = true;
    if (cached_valid_ && cached_day_.number > frontier_) {
      FlushPending();
      frontier_ = cached_day_.number;
    }
  }
  return cached_valid_;
}

[[gnu::always_inline]] inline void SeriesReducer::Reduce(const NodeState& state, NodeDay& day,
                                                         int node, const Counters& totals) const {
  day.day = cached_day_;
  day.node = node;
  day.totals = totals;
  day.first = !state.has_previous;
  day.reset = false;
  if (state.has_previous) {
    const Counters& before = state.previous;
    day.span_days = day.day.number - state.previous_number;
    day.activity = {.calls = Activity(totals.calls, before.calls, &day.reset),
                    .messages = Activity(totals.messages, before.messages, &day.reset),
                    .downloads = Activity(totals.downloads, before.downloads, &day.reset),
                    .uploads = Activity(totals.uploads, before.uploads, &day.reset)};
  } else {
    day.span_days = 0;
    day.activity = {};
  }
}

// Inline: every entry a long history hands on comes through here.
[[gnu::always_inline]] inline void SeriesReducer::Hold(size_t node, const Counters& totals) {
  if (node >= node_count_) [[unlikely]] {
    nodes_.resize(node + 1);
    waiting_.resize(node + 1);
    pending_nodes_.resize(node + 1);  // a node waits at most once a night
    node_count_ = node + 1;
  }
  NodeState& state = nodes_[node];
  const int n = static_cast<int>(node);
  // The previous day stays the one before this night until the night is
  // handed on, so a later run of the same night is reduced as the first was.
  Reduce(state, waiting_[node], n, totals);
  if (state.pending) {  // the same night again: the later run counts
    ++skips_.replaced;
    return;
  }
  state.pending = true;
  if (pending_count_ == 0) {
    lowest_pending_ = highest_pending_ = n;
  } else {
    lowest_pending_ = std::min(lowest_pending_, n);
    highest_pending_ = std::max(highest_pending_, n);
  }
  pending_nodes_[pending_count_++] = n;
}

void SeriesReducer::AddRecords(const char* records, int32_t count) {
  const char* const end = records + static_cast<size_t>(count) * DayTotals::kSize;
  if (only_node_ < 0) {
    AddEveryNode(records, end);
  } else {
    AddOneNode(records, end);
  }
}

void SeriesReducer::AddEveryNode(const char* records, const char* end) {
  // What AddFollowed does, with what a night shares worked out once for all
  // its entries: most records of a long history are skipped, and the rest
  // only wait for their night to end. Held in locals: the records' bytes
  // could alias the members otherwise.
  DayStamp night = cached_stamp_;
  bool known = stamp_cached_;
  bool usable = known && cached_valid_ && cached_day_.number >= frontier_;
  int64_t bad = 0, behind = 0;
  for (const char* r = records; r < end; r += DayTotals::kSize) {
    const DayStamp stamp = GetLe16(r + 2);
    if (!known || stamp != night) {
      usable = Night(stamp) && cached_day_.number >= frontier_;
      night = stamp;
      known = true;
    }
    if (!usable) {
      // The rest of the night shares its stamp, and is passed over with it.
      const char* next = r + DayTotals::kSize;
      while (next < end && GetLe16(next + 2) == stamp) next += DayTotals::kSize;
      (cached_valid_ ? behind : bad) += (next - r) / DayTotals::kSize;
      r = next - DayTotals::kSize;
      continue;
    }
    // Stored as messages, calls, uploads, downloads.
    Hold(static_cast<uint16_t>(GetLe16(r)), Counters{.calls = GetLe32(r + 8),
                                                     .messages = GetLe32(r + 4),
                                                     .downloads = GetLe32(r + 16),
                                                     .uploads = GetLe32(r + 12)});
  }
  skips_.bad_day += bad;
  skips_.out_of_order += behind;
}

void SeriesReducer::AddOneNode(const char* records, const char* end) {
  const uint16_t only = static_cast<uint16_t>(only_node_);
  DayStamp night = cached_stamp_;
  bool known = stamp_cached_;
  for (const char* r = records; r < end; r += DayTotals::kSize) {
    if (static_cast<uint16_t>(GetLe16(r)) != only) {
      // Another node's entry only moves the night on; most share the night.
      const DayStamp stamp = GetLe16(r + 2);
      if (known && stamp == night) continue;
      (void)Night(stamp);
    } else {
      AddFollowed(DecodeDayTotals(r));
    }
    night = cached_stamp_;
    known = stamp_cached_;
  }
}

void SeriesReducer::Add(const DayTotals& entry) {
  if (only_node_ >= 0 && static_cast<uint16_t>(entry.sourceIndex) != only_node_) {
    (void)Night(entry.day);
    return;
  }
  AddFollowed(entry);
}

void SeriesReducer::AddFollowed(const DayTotals& entry) {
  if (!Night(entry.day)) {
    ++skips_.bad_day;
    return;
  }
  if (cached_day_.number < frontier_) {
    ++skips_.out_of_order;
    return;
  }
  Hold(static_cast<uint16_t>(entry.sourceIndex), Widened(entry.counts));
}

void SeriesReducer::FlushPending() {
  if (pending_count_ == 0) return;
  // The night's days, node by node: where they are when no node between the
  // lowest and the highest is missing, else gathered.
  std::span<const NodeDay> days;
  const size_t lowest = static_cast<size_t>(lowest_pending_);
  if (static_cast<size_t>(highest_pending_) - lowest + 1 == pending_count_) {
    days = std::span<const NodeDay>(waiting_.data() + lowest, pending_count_);
  } else {
    const auto nodes = pending_nodes_.begin();
    std::sort(nodes, nodes + static_cast<ptrdiff_t>(pending_count_));
    night_.resize(pending_count_);
    for (size_t i = 0; i < pending_count_; ++i) {
      night_[i] = waiting_[static_cast<size_t>(pending_nodes_[i])];
    }
    days = night_;
  }
  for (const NodeDay& day : days) {
    NodeState& state = nodes_[static_cast<size_t>(day.node)];
    state.previous = day.totals;
    state.previous_number = day.day.number;
    state.has_previous = true;
    state.pending = false;
  }
  pending_count_ = 0;
  if (night_sink_) {
    night_sink_(days);
  } else {
    for (const NodeDay& day : days) sink_(day);
  }
}

void SeriesReducer::Finish() { FlushPending(); }

Status ReadHistoryBlocks(DosFiles& files, const std::string& name, const RecordBlockSink& each,
                         const std::function<void(bool torn)>& done) {
  // No lock: a shared one would make a nightly run's append fail.
  Result<DosHandle> opened = files.DosOpen(name, Access::Read, Sharing::DenyNone);
  if (!opened.ok()) return opened.status();
  const DosHandle& handle = *opened;
  const Result<int64_t> size = files.DosFileSize(handle);
  if (!size.ok()) return size.status();
  if (*size > INT32_MAX) return Status::Failure(kHistoryTooLarge);
  const HistoryShape shape = ShapeOf(*size);
  const int32_t records = shape.records;
  // Blocks of the file read at once, straight into one buffer (past the
  // handle's block cache) small enough to stay in the processor's cache.
  constexpr int32_t kBlockRecords = 8 * 1024;
  static_assert(kBlockRecords * DayTotals::kSize >= DosFiles::kBlockSize);
  // Not cleared first: every byte handed on is read into it.
  const std::unique_ptr<char[]> block(
      new char[static_cast<size_t>(std::min(records, kBlockRecords)) * DayTotals::kSize]);
  for (int32_t first = 1; first <= records; first += kBlockRecords) {
    const int32_t count = std::min(kBlockRecords, records - first + 1);
    const Result<int32_t> got =
        files.DosGetRecords(handle, block.get(), first, count, DayTotals::kSize);
    if (!got.ok()) return got.status();
    if (*got != count) return DosFiles::CodeFailure(kCodeInputPastEnd);
    each(block.get(), *got);
  }
  Status closed = opened->Close();
  done(shape.torn_bytes != 0);
  return closed;
}

Status ReadHistorySeries(DosFiles& files, const std::string& name, SeriesReducer& reducer) {
  return ReadHistoryBlocks(
      files, name,
      [&reducer](const char* records, int32_t count) { reducer.AddRecords(records, count); },
      [&reducer](bool torn) {
        if (torn) reducer.AddShortRecord();
        reducer.Finish();
      });
}

}  // namespace quorvelt
