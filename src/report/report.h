// quorvelt-report: what the history tells. The command line, the commands
// and their outputs, over the host the program is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "dos/host.h"
#include "dos/output_file.h"
#include "dos/shared_library.h"

namespace quorvelt {

constexpr int kReportOk = 0, kReportFailed = 1, kReportUsage = 2;

// Runs one command line (without the program's name); returns the exit
// status, kStatusBrokenPipe when standard output's reader went away.
// `libraries` gives cairo to the one command that draws with it (chart
// --png); `clock`, when given, dates the web page.
int RunReport(const std::vector<std::string>& arguments, Host& host, SharedLibraries& libraries,
              TextOutput& out, TextOutput& err, Clock* clock = nullptr);

}  // namespace quorvelt
