#include "bulletin/publish.h"

#include "console/failure_line.h"
#include "console/screen_colours.h"
#include "dos/error_table.h"
#include "settings/run_settings.h"

namespace quorvelt {

void ShowRetryWait(Screen& screen, Clock& clock, int row) {
  using screen_colour::kSeconds, screen_colour::kText;
  // The words and the marks say the wait's length as the DOS program did.
  static_assert(kRetryWaitSeconds == 15);
  screen.PlaceCursor(row, 1);
  screen.ClearToEndOfRow(kText);
  screen.PrintAt("Error Writing Stats Bulletin File", kText);
  screen.PlaceCursor(row + 1, 1);
  screen.ClearToEndOfRow(kText);
  screen.PrintAt("Waiting 15 Seconds For Another Attempt ", kText);
  int column = 40;
  for (int second = 1; second <= kRetryWaitSeconds; ++second) {
    screen.Flush();  // each second visibly ticks
    clock.PauseTicks(kTicksPerSecond);
    ++column;
    screen.PlaceCursor(row + 1, column);
    if (second % 5 == 0) {
      screen.PrintAt(second == 5 ? " 5" : second == 10 ? " 10" : " 15", kSeconds);
      column += 2;
    } else {
      screen.PrintAt(".", kText);
    }
  }
  screen.Flush();
}

bool PublishBulletin(DosFiles& files, Screen& screen, Clock& clock, const BulletinOutcome& bulletin,
                     const std::string& bulletin_file) {
  int outcome_row = bulletin.console_row + 1;
  bool published = false;
  if (bulletin.written) {
    int row = bulletin.console_row + 1;
    const std::string buffer(4096, ' ');
    for (int failures = 0; failures < kCopyAttempts;) {
      // Whatever stage a copy stopped at, the next attempt starts it again.
      (void)files.DosCopy(kWorkFile, bulletin_file, buffer, Links::Refuse);
      if (!files.DosFailed()) {
        files.DosErase(kWorkFile);
        if (files.DosFailed()) {
          PrintFailureLine(screen, "", DosErrorText(files.DosErrorNumber()));
        }
        published = true;
        break;
      }
      ++failures;
      ShowRetryWait(screen, clock, row);
    }
    outcome_row = row + 1;
  }
  screen.PlaceCursor(outcome_row, 1);
  if (published) {
    screen.PrintLine(" Stats Bulletin Created Successfully");
  } else {
    int16_t error = bulletin.write_error != 0 ? bulletin.write_error : files.DosErrorNumber();
    screen.PrintLine(" Quorvelt Bulletin Was NOT Created Successfully");
    screen.PrintText("The Error Message is: ");
    screen.PrintLine(DosErrorText(error));
    // A work file the disk had no room for holds only part of the bulletin:
    // nothing of it can be published, and it would keep the disk full.
    if (bulletin.write_error == CodeToNumber(kCodeDiskFull)) {
      files.DosErase(kWorkFile);
      if (files.DosFailed()) {
        PrintFailureLine(screen, "", DosErrorText(files.DosErrorNumber()));
      } else {
        screen.PrintLine(kWorkFileRemoved);
      }
    }
  }
  return published;
}

}  // namespace quorvelt
