#include "bulletin/publish.h"

#include "dos/error_table.h"
#include "settings/run_settings.h"

namespace quorvelt {

Publication PublishBulletin(DosFiles& files, WaitDisplay& waits, Clock& clock,
                            const BulletinOutcome& bulletin, const std::string& bulletin_file,
                            const std::vector<std::string>& own) {
  Publication outcome;
  // A bulletin without a row has no failure of its own to tell: the screen
  // says "Undefined error" for it, as for every number it has no text for.
  outcome.status = !bulletin.status.ok() ? bulletin.status : DosFiles::CodeFailure(kCodeOther);
  if (bulletin.written) {
    const std::string buffer(4096, ' ');
    for (int failures = 0; failures < kCopyAttempts;) {
      outcome.status = files.DosCopy(kWorkFile, bulletin_file, buffer, Links::Refuse, own);
      if (outcome.status.ok()) {
        outcome.erased = files.DosErase(kWorkFile);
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
  // A work file the disk had no room for holds only part of the bulletin:
  // nothing of it can be published, and it would keep the disk full.
  if (bulletin.failed == BulletinOutcome::Failed::kWrite &&
      bulletin.status.number() == CodeToNumber(kCodeDiskFull)) {
    outcome.erased = files.DosErase(kWorkFile);
    outcome.work_file_removed = outcome.erased.ok();
  }
  return outcome;
}

}  // namespace quorvelt
