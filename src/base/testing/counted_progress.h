// A reading phase's progress as a test sees it: whether it began, and the
// records counted since.
#pragma once

#include <cstdint>

#include "base/progress.h"

namespace quorvelt {

struct CountedProgress final : RecordProgress {
  void Begin() override {
    ++begun;
    records = 0;
  }
  void Count(int32_t n) override {
    if (begun == 0) counted_before_begin = true;
    records += n;
  }

  int begun = 0;
  int64_t records = -1;  // -1 until it began
  bool counted_before_begin = false;
};

}  // namespace quorvelt
