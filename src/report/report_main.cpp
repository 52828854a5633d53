// quorvelt-report: builds the host and runs one command line.
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/board_user.h"
#include "dos/broken_pipe.h"
#include "dos/output_file.h"
#include "dos/posix_host.h"
#include "dos/posix_libraries.h"
#include "dos/standard_streams.h"
#include "dos/system_clock.h"
#include "report/report.h"

int main(int argc, char** argv) {
  // A reader that goes away (head) is a failed write, ended on quietly below.
  // No file opened takes the number of a standard stream left closed.
  quorvelt::HoldStandardStreams();
  quorvelt::TakeBrokenPipeAsFailure();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Run by root in a board's folder, the report reads and writes as its owner.
  if (quorvelt::BoardUser user = quorvelt::WorkAsBoardUser("."); user.failed) {
    std::string line =
        "quorvelt-report: cannot work as the owner of this folder (" + user.problem + ")\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    return 1;
  }
  quorvelt::PosixHost host(quorvelt::DrivesFromEnvironment(environ));
  quorvelt::StandardStream out(host, quorvelt::HostStream::kOutput),
      err(host, quorvelt::HostStream::kError);
  quorvelt::PosixLibraries libraries;
  quorvelt::SystemClock clock;
  // Ended as a filter ends when its reader goes: by the signal itself.
  return quorvelt::EndAsBrokenPipe(
      quorvelt::RunReport(arguments, host, libraries, out, err, &clock));
}
