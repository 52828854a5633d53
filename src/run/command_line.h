// The command tail: help requests, the switch tokens and their overrides.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/run_settings.h"

namespace quorvelt {

// What the host's argument list asks for before any run.
enum class HostRequest { kRun, kVersion };

// Joins the arguments after the program name with single blanks. The usual
// "--help" or "-h" alone becomes the help request "/HELP".
std::string TailFromArguments(int argc, const char* const* argv, HostRequest* request);

// Leading blanks dropped, a to z upper-cased, up to a CR or NUL.
std::string TakeCommandTail(std::string_view raw);

// Empty, or only blanks and NULs.
bool IsBlankTail(std::string_view tail);
bool IsHelpRequest(std::string_view tail);

struct SwitchTokens {
  std::vector<std::string> entries;
  std::string config_value;  // the text after the last "C="
};

SwitchTokens CutTokens(std::string_view tail);

// Applies "D=", "L=", "U=", "T=", "B=" and "S=" in order; later ones win.
void ApplyOverrides(const SwitchTokens& tokens, RunSettings& settings);

}  // namespace quorvelt
