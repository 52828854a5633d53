// The run: one pass through the phases in a fixed order, from the command
// tail to the published bulletin. Every way out ends with exit status 0;
// the screen is the only report.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/clock.h"
#include "base/version.h"
#include "console/screen.h"
#include "dos/host.h"

namespace quorvelt {

constexpr std::string_view kNoticeFirst = "PCBoard statistics bulletins";  // 28 characters
constexpr std::string_view kNoticeSecond = "Run once each night";          // 19 characters

enum class RunOutcome : uint8_t {
  kHelp,          // the help screen was shown
  kPublished,     // the bulletin was replaced
  kNotPublished,  // the run went through to publishing, which did not succeed
  kEndedEarly,    // a failure ended the run before publishing
};

RunOutcome Run(std::string_view command_tail, Host& host, Clock& clock, Screen& screen);

// Always 0, as a board's event batch may rely on; with `outcome_as_status`
// (the sysop's opt-in), 0 published or help, 1 not published, 2 ended early.
int ExitStatus(RunOutcome outcome, bool outcome_as_status);

}  // namespace quorvelt
