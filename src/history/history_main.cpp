// quorvelt-history: builds the host and runs one command line.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "dos/windows_host.h"
#else
#include <signal.h>
#include <unistd.h>

#include "dos/posix_host.h"
#endif

#include "dos/board_user.h"
#include "history/tool.h"

namespace {

class StreamOutput final : public quorvelt::ToolOutput {
 public:
  explicit StreamOutput(FILE* stream) : stream_(stream) {}
  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size() &&
           std::fflush(stream_) == 0;
  }

 private:
  FILE* stream_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#else
  // A reader that goes away (head) is a failed write, not a killed process.
  signal(SIGPIPE, SIG_IGN);
#endif
  std::vector<std::string> arguments(argv + 1, argv + argc);
  StreamOutput out(stdout), err(stderr);
  // Run by root in a board's folder, the history and its backup stay its owner's.
  if (quorvelt::BoardUser user = quorvelt::WorkAsBoardUser("."); user.failed) {
    (void)err.Write("quorvelt-history: cannot work as the owner of this folder (" + user.problem +
                    ")\n");
    return 1;
  }
#ifdef _WIN32
  quorvelt::WindowsHost host;
#else
  quorvelt::PosixHost host(quorvelt::DrivesFromEnvironment(environ));
#endif
  return quorvelt::RunHistoryTool(arguments, host, out, err);
}
