// What a reading phase tells the one who shows its progress: that it has
// begun (its file is open), then how many records it has passed, as many at
// a time as it reads, so a long read costs a call a block, not a record.
#pragma once

#include <cstdint>

namespace quorvelt {

class RecordProgress {
 public:
  virtual void Begin() = 0;
  virtual void Count(int32_t records) = 0;

 protected:
  ~RecordProgress() = default;
};

// For a caller that shows nothing.
class NoProgress final : public RecordProgress {
 public:
  void Begin() override {}
  void Count(int32_t) override {}
};

}  // namespace quorvelt
