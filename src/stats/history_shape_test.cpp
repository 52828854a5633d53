#include "stats/history_shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace quorvelt {
namespace {

TEST(HistoryShape, SizesAsRecords) {
  struct Case {
    int64_t size;
    int32_t records;
    int64_t torn;
    int32_t read_back;  // half to even
    int32_t next;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1},
      {10, 0, 10, 0, 1},  // half a record after none: down to the even 0
      {11, 0, 11, 1, 1},  // more than half: read, short
      {20, 1, 0, 1, 2},
      {30, 1, 10, 2, 2},  // half after one: up to the even 2
      {45, 2, 5, 2, 3},
      {50, 2, 10, 2, 3},  // half after two: stays at the even 2
      {59, 2, 19, 3, 3},
      {60, 3, 0, 3, 4},
      {70, 3, 10, 4, 4},
      // 107,374,182 records fill the 32-bit offsets.
      {INT32_MAX, 107374182, 7, 107374182, 107374183},
  };
  for (const Case& c : cases) {
    const HistoryShape shape = ShapeOf(c.size);
    EXPECT_EQ(shape.records, c.records) << c.size;
    EXPECT_EQ(shape.torn_bytes, c.torn) << c.size;
    EXPECT_EQ(shape.ReadBackCount(), c.read_back) << c.size;
    EXPECT_EQ(shape.NextRecord(), c.next) << c.size;
  }
}

// The read-back count is the size over 20 rounded as the floating-point
// unit rounds by default, for every torn length after an odd and an even count.
TEST(HistoryShape, ReadBackCountIsTheSizeRoundedHalfToEven) {
  for (int64_t size = 0; size <= 200; ++size) {
    EXPECT_EQ(ShapeOf(size).ReadBackCount(),
              static_cast<int32_t>(std::nearbyint(static_cast<double>(size) / DayTotals::kSize)))
        << size;
  }
}

}  // namespace
}  // namespace quorvelt
