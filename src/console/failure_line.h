// The one form of a failure line on the screen: "Error: ", the name of the
// file it concerns when there is one, then the error text. Printed piece by
// piece at the cursor, so it starts wherever the phase's output stands.
#pragma once

#include <string_view>

#include "console/screen.h"

namespace quorvelt {

inline void PrintFailureLine(Screen& screen, std::string_view name, std::string_view text) {
  screen.PrintText("Error: ");
  if (!name.empty()) {
    screen.PrintText(name);
    screen.PrintText(" ");
  }
  screen.PrintLine(text);
}

}  // namespace quorvelt
