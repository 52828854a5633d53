// Publishing the work file over the bulletin file the board shows: up to
// eight copy attempts with a 15-second wait after each failed one, told
// second by second to the one who shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bulletin/rows.h"
#include "dos/dos_files.h"

namespace quorvelt {

constexpr int kCopyAttempts = 8;
// The wait after each failed attempt, in seconds.
constexpr int kRetryWaitSeconds = 15;

// Shows the wait as it goes: a copy failed and the wait begins, then each
// second of it gone.
class WaitDisplay {
 public:
  virtual void CopyFailed() = 0;
  virtual void SecondWaited(int second) = 0;

 protected:
  ~WaitDisplay() = default;
};

// What publishing came to.
struct [[nodiscard]] Publication {
  // Success when the bulletin was published; otherwise what kept it so:
  // the work file's failed write, or else the last copy's failure.
  Status status;
  // The work file was to go (once published, or cut short by a full disk):
  // how its erasure ended; success when there was none to make.
  Status erased;
  bool work_file_removed = false;  // a full disk's work file is gone
};

// `own` are the run's own files, which the bulletin was checked against at
// the run's start: its replacement asks again of what it opened.
Publication PublishBulletin(DosFiles& files, WaitDisplay& waits, Clock& clock,
                            const BulletinOutcome& bulletin, const std::string& bulletin_file,
                            const std::vector<std::string>& own = {});

}  // namespace quorvelt
