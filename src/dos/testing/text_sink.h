// A companion's standard output or error in a test or a fuzz target: keeps
// every byte it is given, and fails the writes it is told to with `error`.
#pragma once

#include <string>
#include <string_view>

#include "dos/output_file.h"

namespace quorvelt {

struct TextSink final : TextOutput {
  std::string text;
  bool fail = false;   // every write fails
  int fail_write = 0;  // this write (counted from 1) fails, the others pass
  HostError error = HostError::kNoSpace;
  int writes = 0;

  Status Write(std::string_view bytes) override {
    text.append(bytes);
    if (!fail && ++writes != fail_write) return {};
    return HostFailure(error);
  }
};

}  // namespace quorvelt
