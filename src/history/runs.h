// The history as the runs that wrote it. Each run of quorvelt appends one
// block: a record per statistics record in use, all with the report day,
// node numbers (sourceIndex) falling from the highest to 0. So a block ends
// where the day changes or the node number does not fall.
#pragma once

#include <cstdint>
#include <functional>

#include "dates/calendar.h"
#include "dos/host.h"
#include "stats/day_totals.h"
#include "stats/history_shape.h"

namespace quorvelt {

struct RunBlock {
  int32_t first = 0;  // record number of its first record, from 1
  int32_t count = 0;
  DayStamp day = 0;
  uint16_t top_node = 0;  // the node of its first record; the last is usually 0
  uint16_t low_node = 0;
  int32_t last() const { return first + count - 1; }
};

// Cuts records, given in file order, into blocks.
class RunSplitter {
 public:
  explicit RunSplitter(std::function<void(const RunBlock&)> done) : done_(std::move(done)) {}
  void Add(const DayTotals& record);
  // Hands over the block in hand, if any.
  void Finish();

 private:
  std::function<void(const RunBlock&)> done_;
  RunBlock block_;
  int32_t next_ = 1;
};

// Whether `cut`, a block without node 0's record (a run cut short before
// its end), was run again whole by `next`, the block right after it, the
// same night: the night's record is then `next`, and `cut` only stands in
// its way as a second run of the night.
bool RunAgainWhole(const RunBlock& cut, const RunBlock& next);

// Hands each block on a block late, with the one after it (none for the
// last), so what follows a block is known when it is judged.
class BlockPairs {
 public:
  explicit BlockPairs(std::function<void(const RunBlock&, const RunBlock*)> done)
      : done_(std::move(done)) {}
  void Add(const RunBlock& block);
  // Hands over the block held, with none after it.
  void Finish();

 private:
  std::function<void(const RunBlock&, const RunBlock*)> done_;
  RunBlock held_;
  bool holding_ = false;
};

// Reads the open history front to back in blocks of whole records and gives
// each to `each` with its record number and its bytes; memory stays the same whatever the
// history's length.
HostError ForEachRecord(Host& host, int fd, const HistoryShape& shape,
                        const std::function<void(int32_t, const DayTotals&, const char*)>& each);

// Bytes read or written at once.
constexpr size_t kRecordsPerBlock = 6553;  // 131,060 bytes

}  // namespace quorvelt
