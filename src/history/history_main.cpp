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
  quorvelt::WindowsHost host;
#else
  // A reader that goes away (head) is a failed write, not a killed process.
  signal(SIGPIPE, SIG_IGN);
  quorvelt::PosixHost host(quorvelt::DrivesFromEnvironment(environ));
#endif
  std::vector<std::string> arguments(argv + 1, argv + argc);
  StreamOutput out(stdout), err(stderr);
  return quorvelt::RunHistoryTool(arguments, host, out, err);
}
