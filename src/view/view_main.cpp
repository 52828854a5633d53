// quorvelt-view: shows a PCBoard display file, such as the bulletin, as the
// board's callers see it: on the terminal, as a PNG picture or as HTML.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "dos/board_user.h"
#include "dos/broken_pipe.h"
#include "dos/output_file.h"
#include "dos/posix_host.h"
#include "dos/standard_streams.h"
#include "view/display.h"
#include "view/view.h"

int main(int argc, char** argv) {
  // A reader that goes away is a failed write the viewer ends on quietly.
  // No file opened takes the number of a standard stream left closed.
  quorvelt::HoldStandardStreams();
  quorvelt::TakeBrokenPipeAsFailure();
  int status = 1;
  // Never an abort: whatever goes wrong is said, with a failing status.
  try {
    // Run by root in a board's folder, the viewer reads and writes as its owner.
    if (quorvelt::BoardUser user = quorvelt::WorkAsBoardUser("."); user.failed) {
      std::fprintf(stderr, "quorvelt-view: cannot work as the owner of this folder (%s)\n",
                   user.problem.c_str());
      return 1;
    }
    quorvelt::PosixHost host(quorvelt::DrivesFromEnvironment(environ));
    const bool colour =
        quorvelt::SmartTerminal(isatty(STDOUT_FILENO), getenv("TERM"), getenv("NO_COLOR"));
    status = quorvelt::RunView({argv + 1, argv + argc}, host, colour,
                               {quorvelt::DrawDisplayPng, quorvelt::PictureFailureText});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvelt-view: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "quorvelt-view: unexpected failure\n");
  }
  // Ended as a filter ends when its reader goes: by the signal itself.
  return quorvelt::EndAsBrokenPipe(status);
}
