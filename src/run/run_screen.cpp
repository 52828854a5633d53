#include "run/run_screen.h"

#include <string>

#include "base/version.h"
#include "console/cp437.h"
#include "console/failure_line.h"
#include "dos/error_table.h"

namespace quorvelt {

namespace {

// The colours of the run's own lines.
constexpr uint8_t kRule = 10;     // the banner's rule
constexpr uint8_t kText = 11;     // the banner's lines and the wait's words and dots
constexpr uint8_t kReading = 12;  // "Reading PCBSTATS.DAT" and its dots
constexpr uint8_t kWriting = 13;  // "Creating New Bulletin" and its dots
constexpr uint8_t kSeconds = 14;  // the wait's 5, 10 and 15

// The layout the DOS program's sysops know: the banner on rows 2 to 5, a
// blank row, then the reading row and the writing row below it.
constexpr int kBannerRow = 2;
constexpr int kReadingRow = 7;
constexpr int kWritingRow = 8;
// The writing dots go no lower, which keeps every later row inside the text
// window.
constexpr int kLastDotRow = 22;

// A dot per two records from column 23 to 77, then again from 22 over the
// earlier ones, so the reading row never grows past column 77.
constexpr DotRules kReadingDots{kReadingRow, 22, 2, 78, 22, kReadingRow, kReading};
// A dot per four records from column 24 to 74, then on from column 1 of
// the next row.
constexpr DotRules kWritingDots{kWritingRow, 23, 4, 75, 1, kLastDotRow, kWriting};

}  // namespace

RunScreen::RunScreen(Screen& screen)
    : screen_(screen),
      reading_(screen, "Reading PCBSTATS.DAT ", kReadingDots),
      writing_(screen, "Creating New Bulletin ", kWritingDots) {}

void RunScreen::ShowBanner() {
  const std::string_view lines[] = {kVersionLine, kNoticeFirst, kNoticeSecond};
  int row = kBannerRow;
  for (std::string_view line : lines) {
    screen_.PlaceCursor(row++, 1);
    screen_.PrintAt(line, kText);
  }
  screen_.PlaceCursor(row, 1);
  screen_.PrintAt(std::string(78, box::kHorizontal), kRule);
}

void RunScreen::ShowErrorText(Status failure) { screen_.PrintLine(DosErrorText(failure.number())); }

void RunScreen::ShowFailure(Status failure, std::string_view name) {
  PrintFailureLine(screen_, name, DosErrorText(failure.number()));
}

void RunScreen::ShowConfigurationFailure(Status failure) {
  screen_.PrintLine("");
  screen_.PrintNumberLine(failure.number());
  ShowFailure(failure);
}

void RunScreen::PlaceFailures() { screen_.PlaceCursor(15, 10); }

void RunScreen::DotsRow::Begin() {
  screen_.PlaceCursor(rules_.row, 1);
  screen_.PrintAt(label_, rules_.attribute);
}

void RunScreen::DotsRow::Count(int32_t records) {
  if (records == 1) {
    dots_.Count(screen_);
  } else {
    dots_.Count(screen_, records);
  }
}

void RunScreen::CopyFailed() {
  // The words and the marks say the wait's length as the DOS program did.
  static_assert(kRetryWaitSeconds == 15);
  const int row = WaitRow();
  screen_.PlaceCursor(row, 1);
  screen_.ClearToEndOfRow(kText);
  screen_.PrintAt("Error Writing Stats Bulletin File", kText);
  screen_.PlaceCursor(row + 1, 1);
  screen_.ClearToEndOfRow(kText);
  screen_.PrintAt("Waiting 15 Seconds For Another Attempt ", kText);
  screen_.Flush();  // the first second visibly ticks
}

void RunScreen::SecondWaited(int second) {
  // A dot a second from column 41, each fifth second its number instead,
  // which takes two more columns.
  const int column = 40 + second + 2 * ((second - 1) / 5);
  screen_.PlaceCursor(WaitRow() + 1, column);
  if (second % 5 == 0) {
    screen_.PrintAt(second == 5 ? " 5" : second == 10 ? " 10" : " 15", kSeconds);
  } else {
    screen_.PrintAt(".", kText);
  }
  screen_.Flush();
}

void RunScreen::ShowPublication(const Publication& publication, bool copied) {
  if (publication.status.ok()) {
    // The work file stays behind: told where the copies left the cursor.
    if (!publication.erased.ok()) ShowFailure(publication.erased);
  }
  screen_.PlaceCursor(WaitRow() + (copied ? 1 : 0), 1);
  if (publication.status.ok()) {
    screen_.PrintLine(" Stats Bulletin Created Successfully");
    return;
  }
  screen_.PrintLine(" Quorvelt Bulletin Was NOT Created Successfully");
  screen_.PrintText("The Error Message is: ");
  screen_.PrintLine(DosErrorText(publication.status.number()));
  if (!publication.erased.ok()) {
    ShowFailure(publication.erased);
  } else if (publication.work_file_removed) {
    screen_.PrintLine(kWorkFileRemoved);
  }
}

}  // namespace quorvelt
