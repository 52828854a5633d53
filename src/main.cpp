// Forms the command tail, builds the host pieces and runs one job.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/terminal.h"
#include "dos/posix_host.h"
#include "dos/system_clock.h"
#include "run/command_line.h"
#include "run/run.h"

int main(int argc, char** argv) {
  using namespace quorvelt;
  // A closed or broken console must never stop the file work.
  signal(SIGPIPE, SIG_IGN);
  // A closed standard stream would hand its number to the next data file
  // opened, and the screen would be written into it.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  }
  FdOutput out(STDOUT_FILENO);
  HostRequest request;
  std::string tail = TailFromArguments(argc, argv, &request);
  if (request == HostRequest::kVersion) {
    out.Write(std::string(kVersionLine) + "\n");
    return 0;
  }
  PosixHost host(DrivesFromEnvironment(environ));
  SystemClock clock;
  Screen screen;
  LiveRenderer live(out, clock);
  bool terminal = SmartTerminal(isatty(STDOUT_FILENO), getenv("TERM"), getenv("NO_COLOR"));
  if (terminal) screen.SetObserver(&live);
  RunOutcome outcome = Run(tail, host, clock, screen);
  if (terminal) {
    live.Finish(screen);
  } else {
    out.Write(ScreenTranscript(screen));
  }
  const char* opt_in = getenv("QUORVELT_EXIT_STATUS");
  return ExitStatus(outcome, opt_in != nullptr && std::string_view(opt_in) == "1");
}
