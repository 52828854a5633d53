// quorvelt-view: its command line, the display file read as a stream, and
// each output written through the shared output rules.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "dos/host.h"
#include "view/display.h"

namespace quorvelt {

// Draws ANSI art as a PNG picture and words its failures (DrawDisplayPng and
// PictureFailureText, or a test's stand-ins).
struct PictureDrawer {
  Result<std::string, PictureFailure> (*draw)(std::string_view art);
  std::string (*words)(PictureFailure failure);
};

// Runs one command line (without the program's name); returns the exit
// status: 0, 1 when a file could not be read or written, 2 for a wrong
// command line, kStatusBrokenPipe when standard output's reader went away.
// `colour` is whether standard output is a terminal that shows colour.
int RunView(const std::vector<std::string>& arguments, Host& host, bool colour, PictureDrawer draw);

}  // namespace quorvelt
