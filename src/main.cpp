// Forms the command tail, builds the host pieces and runs one job.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "dos/windows_host.h"
#else
#include <signal.h>
#include <unistd.h>

#include "dos/posix_host.h"
#endif

#include "console/terminal.h"
#include "dos/board_user.h"
#include "dos/broken_pipe.h"
#include "dos/output_file.h"
#include "dos/standard_streams.h"
#include "dos/system_clock.h"
#include "run/command_line.h"
#include "run/run.h"

namespace {

#ifdef _WIN32
// A console shows the live screen (virtual-terminal sequences, UTF-8); NUL,
// a file or a pipe gets the transcript, byte for byte as on Linux.
bool PrepareConsole() {
  _setmode(1, _O_BINARY);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT);
  return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvelt;
  // A closed standard stream would hand its number to the next file opened
  // (the board's lock file, say), and the screen would be written into it;
  // held, it takes nothing and a write to it fails as on a closed one. Not
  // /dev/null, which a chroot may lack.
  HoldStandardStreams();
#ifdef _WIN32
  const bool console = PrepareConsole();
  const char* term = "windows-console";
#else
  // A closed or broken console must never stop the file work.
  signal(SIGPIPE, SIG_IGN);
  const bool console = isatty(STDOUT_FILENO);
  const char* term = getenv("TERM");
#endif
  const char* opt_in = getenv("QUORVELT_EXIT_STATUS");
  const bool status_opt_in = opt_in != nullptr && std::string_view(opt_in) == "1";
  FdOutput out(1);
  HostRequest request;
  std::string tail = TailFromArguments(argc, argv, &request);
  if (request == HostRequest::kVersion) {
    // The line is all that was asked for: an output that cannot take it is
    // a failure, said as the companions say theirs.
    out.Write(std::string(kVersionLine) + "\n");
    if (out.error() == 0) return 0;
    if (out.error() == EPIPE) return EndAsBrokenPipe(kStatusBrokenPipe);
    std::fprintf(stderr, "quorvelt: standard output: %s\n", std::strerror(out.error()));
    return 1;
  }
  // Before any of the board's files is opened, and for the whole run.
  if (BoardUser user = WorkAsBoardUser("."); user.failed) {
    std::string line = "quorvelt: not run: cannot work as the owner of the board's folder (" +
                       user.problem + ")\n";
    std::fputs(line.c_str(), stderr);
    return ExitStatus(RunOutcome::kEndedEarly, status_opt_in);
  }
#ifdef _WIN32
  WindowsHost host(DrivesFromEnvironment(_environ));
#else
  PosixHost host(DrivesFromEnvironment(environ));
#endif
  SystemClock clock;
  Screen screen;
  LiveRenderer live(out, clock);
  bool terminal = SmartTerminal(console, term, getenv("NO_COLOR"));
  if (terminal) screen.SetObserver(&live);
  const RunEnd end = Run(tail, host, clock, screen);
  if (terminal) {
    live.Finish(screen);
  } else {
    out.Write(ScreenTranscript(screen));
  }
  // The screen keeps the DOS program's texts; the log also gets the file and why.
  if (std::string line = PlainFailureLine(end.failure, host); !line.empty()) {
    std::fputs(line.c_str(), stderr);
  }
  return ExitStatus(end.outcome, status_opt_in);
}
