// The run: one pass through the phases in a fixed order, from the command
// tail to the published bulletin. Every way out ends with exit status 0;
// the screen is the only report.
#pragma once

#include <string_view>

#include "support/clock.h"
#include "support/host.h"
#include "support/screen.h"

namespace quorvelt {

constexpr std::string_view kVersionLine = "Quorvelt Version 1.5";
constexpr std::string_view kNoticeFirst = "PCBoard statistics bulletins";  // 28 characters
constexpr std::string_view kNoticeSecond = "Run once each night";          // 19 characters

// Returns the exit status, always 0.
int Run(std::string_view command_tail, Host& host, Clock& clock, Screen& screen);

}  // namespace quorvelt
