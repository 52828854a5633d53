// quorvelt-report: builds the host and runs one command line.
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/board_user.h"
#include "dos/posix_host.h"
#include "dos/system_clock.h"
#include "report/report.h"

namespace {

// Standard output or error through the host, whose reasons are the system's.
class StandardReportOutput final : public quorvelt::ReportOutput {
 public:
  StandardReportOutput(quorvelt::Host& host, quorvelt::HostStream stream)
      : host_(host), stream_(stream) {}
  quorvelt::OutputResult Write(std::string_view bytes) override {
    quorvelt::HostError error = host_.WriteStandard(stream_, bytes);
    return error == quorvelt::HostError::kNone ? quorvelt::OutputResult::Done()
                                               : quorvelt::OutputResult::Stream(error);
  }

 private:
  quorvelt::Host& host_;
  quorvelt::HostStream stream_;
};

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (head) is a failed write, ended on quietly below.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Run by root in a board's folder, the report reads and writes as its owner.
  if (quorvelt::BoardUser user = quorvelt::WorkAsBoardUser("."); user.failed) {
    std::string line =
        "quorvelt-report: cannot work as the owner of this folder (" + user.problem + ")\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    return 1;
  }
  quorvelt::PosixHost host(quorvelt::DrivesFromEnvironment(environ));
  StandardReportOutput out(host, quorvelt::HostStream::kOutput),
      err(host, quorvelt::HostStream::kError);
  quorvelt::SystemClock clock;
  const int status = quorvelt::RunReport(arguments, host, out, err, &clock);
  if (status == quorvelt::kStatusBrokenPipe) {
    // Ended as a filter ends when its reader goes: by the signal itself.
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
  }
  return status;
}
