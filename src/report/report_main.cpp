// quorvelt-report: builds the host and runs one command line.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/board_user.h"
#include "dos/posix_host.h"
#include "report/report.h"

namespace {

class FdReportOutput final : public quorvelt::ReportOutput {
 public:
  explicit FdReportOutput(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (head) is a failed write, not a killed process.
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
  FdReportOutput out(STDOUT_FILENO), err(STDERR_FILENO);
  return quorvelt::RunReport(arguments, host, out, err);
}
