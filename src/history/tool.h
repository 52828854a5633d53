// quorvelt-history: looks into the board's history and mends it safely.
// The command line and the commands, over the host the program is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"

namespace quorvelt {

// Where the tool's text goes; false when it could not be written.
class ToolOutput {
 public:
  virtual ~ToolOutput() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

// 0: done, or `check` found nothing; 1: `check` found something, or the
// command failed (the history is then as it was); 2: a wrong command line.
constexpr int kHistoryOk = 0, kHistoryFound = 1, kHistoryUsage = 2;

// Runs one command line (without the program's name) on the history in the
// current directory; returns the exit status.
int RunHistoryTool(const std::vector<std::string>& arguments, Host& host, ToolOutput& out,
                   ToolOutput& err);

}  // namespace quorvelt
