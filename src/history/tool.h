// quorvelt-history: looks into the board's history and mends it safely.
// The command line and the commands, over the host the program is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"
#include "dos/output_file.h"

namespace quorvelt {

// 0: done, or `check` found nothing; 1: `check` found something, or the
// command failed (the history is then as it was); 2: a wrong command line;
// kStatusBrokenPipe when standard output's reader went away.
constexpr int kHistoryOk = 0, kHistoryFound = 1, kHistoryUsage = 2;

// Runs one command line (without the program's name) on the history in the
// current directory; returns the exit status.
int RunHistoryTool(const std::vector<std::string>& arguments, Host& host, TextOutput& out,
                   TextOutput& err);

}  // namespace quorvelt
