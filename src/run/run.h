// The run: one pass through the phases in a fixed order, from the command
// tail to the published bulletin. The screen tells the sysop what happened;
// a run that fails also leaves one plain line (RunFailure) for standard
// error, and the exit status is 0 unless the sysop asks for the outcome.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/version.h"
#include "console/screen.h"
#include "dos/host.h"

namespace quorvelt {

enum class RunOutcome : uint8_t {
  kHelp,          // the help screen was shown
  kPublished,     // the bulletin was replaced
  kNotPublished,  // the run went through to publishing, which did not succeed
  kEndedEarly,    // a failure ended the run before publishing
};

// What ended a run that failed, for one plain line beside the screen; all
// empty when nothing did.
struct RunFailure {
  std::string what;  // what the run could not do, such as "cannot read the statistics file"
  std::string name;  // the file, as the sysop wrote it
  HostError error = HostError::kNone;  // the host's failure; kNone when the host did not fail
  std::string text;                    // the screen's error text, the reason when the host has none
};

// How a run ended: what it came to, and what ended it when it ended
// without publishing.
struct [[nodiscard]] RunEnd {
  RunOutcome outcome = RunOutcome::kPublished;
  RunFailure failure;
};

RunEnd Run(std::string_view command_tail, Host& host, Clock& clock, Screen& screen);

// "quorvelt: WHAT NAME (PATH): REASON" with the host's path and reason, for
// standard error; empty when `failure` holds nothing.
std::string PlainFailureLine(const RunFailure& failure, Host& host);

// Always 0, as a board's event batch may rely on; with `outcome_as_status`
// (the sysop's opt-in), 0 published or help, 1 not published, 2 ended early.
int ExitStatus(RunOutcome outcome, bool outcome_as_status);

}  // namespace quorvelt
