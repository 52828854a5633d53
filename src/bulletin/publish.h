// Publishing the work file over the bulletin file the board shows: up to
// eight copy attempts with a visible 15-second wait after each failed one,
// then the outcome lines.
#pragma once

#include <string>
#include <string_view>

#include "base/clock.h"
#include "bulletin/rows.h"
#include "console/screen.h"
#include "dos/dos_files.h"

namespace quorvelt {

constexpr int kCopyAttempts = 8;
// The wait after each failed attempt, shown second by second.
constexpr int kRetryWaitSeconds = 15;
// Shown below the reason when a full disk cut the work file short.
constexpr std::string_view kWorkFileRemoved = "The Work File Quorvelt.Tmp Was Removed";

// Shows the wait after a failed copy on rows `row` and `row` + 1.
void ShowRetryWait(Screen& screen, Clock& clock, int row);

// Returns true when the bulletin was published.
[[nodiscard]] bool PublishBulletin(DosFiles& files, Screen& screen, Clock& clock,
                                   const BulletinOutcome& bulletin,
                                   const std::string& bulletin_file);

}  // namespace quorvelt
