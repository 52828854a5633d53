#pragma once

#include "console/screen.h"

namespace quorvelt {

// Clears the screen and prints the 21 lines of help.
void ShowHelpScreen(Screen& screen);

}  // namespace quorvelt
