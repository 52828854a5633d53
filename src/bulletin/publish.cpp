#include "bulletin/publish.h"

#include "dos/error_table.h"
#include "settings/run_settings.h"

namespace quorvelt {

Publication PublishBulletin(DosFiles& files, WaitDisplay& waits, Clock& clock,
                            const BulletinOutcome& bulletin, const std::string& bulletin_file) {
  Publication outcome;
  if (bulletin.written) {
    const std::string buffer(4096, ' ');
    for (int failures = 0; failures < kCopyAttempts;) {
      // Whatever stage a copy stopped at, the next attempt starts it again.
      (void)files.DosCopy(kWorkFile, bulletin_file, buffer, Links::Refuse);
      if (!files.DosFailed()) {
        files.DosErase(kWorkFile);
        if (files.DosFailed()) outcome.erase_error = files.DosErrorNumber();
        outcome.published = true;
        return outcome;
      }
      ++failures;
      waits.CopyFailed();
      for (int second = 1; second <= kRetryWaitSeconds; ++second) {
        clock.PauseTicks(kTicksPerSecond);
        waits.SecondWaited(second);
      }
    }
  }
  outcome.error = bulletin.write_error != 0 ? bulletin.write_error : files.DosErrorNumber();
  // A work file the disk had no room for holds only part of the bulletin:
  // nothing of it can be published, and it would keep the disk full.
  if (bulletin.write_error == CodeToNumber(kCodeDiskFull)) {
    files.DosErase(kWorkFile);
    if (files.DosFailed()) {
      outcome.erase_error = files.DosErrorNumber();
    } else {
      outcome.work_file_removed = true;
    }
  }
  return outcome;
}

}  // namespace quorvelt
