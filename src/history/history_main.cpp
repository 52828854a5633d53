// quorvelt-history: builds the host and runs one command line.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "dos/windows_host.h"
#else
#include <unistd.h>

#include "dos/posix_host.h"
#endif

#include "dos/board_user.h"
#include "dos/broken_pipe.h"
#include "dos/output_file.h"
#include "dos/standard_streams.h"
#include "history/tool.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
  // A reader that goes away (head) is a failed write, ended on quietly below.
  // No file opened takes the number of a standard stream left closed.
  quorvelt::HoldStandardStreams();
  quorvelt::TakeBrokenPipeAsFailure();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Run by root in a board's folder, the history and its backup stay its owner's.
  if (quorvelt::BoardUser user = quorvelt::WorkAsBoardUser("."); user.failed) {
    std::fprintf(stderr, "quorvelt-history: cannot work as the owner of this folder (%s)\n",
                 user.problem.c_str());
    return 1;
  }
#ifdef _WIN32
  quorvelt::WindowsHost host;
#else
  quorvelt::PosixHost host(quorvelt::DrivesFromEnvironment(environ));
#endif
  quorvelt::StandardStream out(host, quorvelt::HostStream::kOutput),
      err(host, quorvelt::HostStream::kError);
  // Ended as a filter ends when its reader goes: by the signal itself.
  return quorvelt::EndAsBrokenPipe(quorvelt::RunHistoryTool(arguments, host, out, err));
}
