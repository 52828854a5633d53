/*
 * Reads the history's records in order, groups them into run blocks and pairs each block with its
 * successor. RunSplitter and BlockPairs both hold back the latest block, so each needs Finish
 * after its last Add.
 */
#include "history/runs.h"

#include <vector>

namespace quorvelt {

void RunSplitter::Add(const DayTotals& record) {
  const auto node = static_cast<uint16_t>(record.sourceIndex);
  // Nodes 3, 2, 1, 0 of one day make one block; another 3, or a repeated 0, starts a new one even
  // on the same day.
  const bool continues = block_.count > 0 && record.day == block_.day && node < block_.low_node;
  if (continues) {
    ++block_.count;
    block_.low_node = node;
  } else {
    Finish();
    block_ = {next_, 1, record.day, node, node};
  }
  ++next_;
}

void RunSplitter::Finish() {
  if (block_.count > 0) done_(block_);
  // A count of 0 means no block in hand, so a second Finish hands over nothing.
  block_.count = 0;
}

bool RunAgainWhole(const RunBlock& cut, const RunBlock& next) {
  return cut.low_node != 0 && next.day == cut.day && next.low_node == 0;
}

void BlockPairs::Add(const RunBlock& block) {
  // The held block goes out before it is overwritten.
  if (holding_) done_(held_, &block);
  held_ = block;
  holding_ = true;
}

void BlockPairs::Finish() {
  if (holding_) done_(held_, nullptr);
  holding_ = false;
}

HostError ForEachRecord(Host& host, int fd, const HistoryShape& shape,
                        const std::function<void(int32_t, const DayTotals&, const char*)>& each) {
  std::vector<char> block(kRecordsPerBlock * DayTotals::kSize);
  int32_t record = 1;
  while (record <= shape.records) {
    // The last read may be shorter: 7,000 records are read as 6,553 and then 447.
    const int32_t count =
        std::min<int32_t>(static_cast<int32_t>(kRecordsPerBlock), shape.records - record + 1);
    const size_t want = static_cast<size_t>(count) * DayTotals::kSize;
    size_t got = 0;
    const int64_t offset = static_cast<int64_t>(record - 1) * DayTotals::kSize;
    if (HostError e = host.ReadAt(fd, offset, block.data(), want, &got); e != HostError::kNone) {
      return e;
    }
    // The file shrank under the reader: what it was told is no longer there.
    if (got != want) return HostError::kIo;
    for (int32_t i = 0; i < count; ++i) {
      const char* bytes = block.data() + static_cast<size_t>(i) * DayTotals::kSize;
      each(record + i, DecodeDayTotals(bytes), bytes);
    }
    record += count;
  }
  return HostError::kNone;
}

}  // namespace quorvelt
