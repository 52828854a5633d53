/*
 * Draws the run's screen into a Screen in memory and checks its characters, colours and cursor by
 * row and column, both counted from 1. The first tests call RunScreen directly. Those built on
 * Shown and Publish drive it through PublishBulletin, with a fake host that fails on request and a
 * fake clock, so the waits between copies take no real time.
 */
#include "run/run_screen.h"

#include <gtest/gtest.h>

#include "base/testing/fake_clock.h"
#include "base/version.h"
#include "dos/error_table.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

// Both ends are included and blanks are kept, so the result has `to` - `from` + 1 characters.
std::string Text(const Screen& s, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.Char(row, c));
  return out;
}

// Trailing blanks are cut, so a row that holds only blanks compares equal to "".
std::string RowText(const Screen& s, int row) {
  std::string out = Text(s, row, 1, 80);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The dots after a row's label, which ends before `from`.
std::vector<int> DotColumns(const Screen& s, int row, int from, uint8_t attribute) {
  std::vector<int> columns;
  for (int c = from; c <= 80; ++c) {
    // The colour is compared too, so a dot printed in another colour is not counted.
    if (s.Char(row, c) == '.' && s.Attribute(row, c) == attribute) columns.push_back(c);
  }
  return columns;
}

TEST(RunScreen, TheBannerOnRowsTwoToFive) {
  Screen screen;
  screen.Clear();
  RunScreen(screen).ShowBanner();
  EXPECT_EQ(RowText(screen, 1), "");
  EXPECT_EQ(RowText(screen, 2), kVersionLine);
  EXPECT_EQ(RowText(screen, 3), "PCBoard statistics bulletins");
  EXPECT_EQ(RowText(screen, 4), "Run once each night");
  // The rule is 78 wide: column 78 still holds its character, and columns 79 and 80 stay blank.
  EXPECT_EQ(Text(screen, 5, 78, 80), "\xC4  ");
  EXPECT_EQ(screen.Attribute(3, 1), 11);
  EXPECT_EQ(screen.Attribute(5, 1), 10);
  EXPECT_EQ(screen.Attribute(5, 78), 10);
  EXPECT_EQ(RowText(screen, 6), "");
}

// Records counted one at a time, as the reading does.
void CountEach(RecordProgress& progress, int records) {
  // Begin places the cursor at the start of the row and prints the label; the dots rely on neither
  // being done by Count.
  progress.Begin();
  for (int i = 0; i < records; ++i) progress.Count(1);
}

TEST(RunScreen, ReadingDotsOnePerTwoRecordsGoRoundRowSeven) {
  std::vector<int> all;
  for (int c = 22; c <= 77; ++c) all.push_back(c);
  // Dots start at column 23, so 110 records give 55 dots, up to column 77. The 56th, at 112
  // records, goes back to column 22, which is why only `all` holds that column.
  const std::vector<int> first55(all.begin() + 1, all.end());
  const struct {
    int records;
    std::vector<int> dots;
    // Printing a label or a dot leaves the cursor where it was placed: at column 1 before the
    // first dot, then on the latest dot and not after it.
    int cursor_column;
  } cases[] = {{0, {}, 1}, {1, {}, 1}, {2, {23}, 23}, {110, first55, 77}, {112, all, 22}};
  for (const auto& c : cases) {
    Screen screen;
    screen.Clear();
    RunScreen shown(screen);
    CountEach(shown.Reading(), c.records);
    EXPECT_EQ(Text(screen, 7, 1, 21), "Reading PCBSTATS.DAT ");
    EXPECT_EQ(screen.Attribute(7, 1), 12);
    EXPECT_EQ(screen.Attribute(7, 21), 12);
    EXPECT_EQ(DotColumns(screen, 7, 22, 12), c.dots) << c.records;
    EXPECT_EQ(screen.CursorRow(), 7);
    EXPECT_EQ(screen.CursorColumn(), c.cursor_column) << c.records;
    EXPECT_EQ(RowText(screen, 8), "") << c.records;
  }
}

// The writing dots wrap down to row 22 and no further; the wait goes on the
// row below the last, whether the records came one at a time or a block.
TEST(RunScreen, WritingDotsOnePerFourRecordsWrapAndStayInTheWindow) {
  // Row 8 has room for 51 dots, columns 24 to 74, so 204 records fill it and 208 put a dot at row
  // 9, column 1. Each later row takes 74 dots, or 296 records, so 13 rows more lead to row 22,
  // where the dots stay. A `last_row` of 0 means no dot is expected.
  const struct {
    int records;
    int last_row, last_column, wait_row;
  } cases[] = {{0, 0, 0, 9},
               {3, 0, 0, 9},
               {4, 8, 24, 9},
               {204, 8, 74, 9},
               {208, 9, 1, 10},
               {208 + 296 * 13, 22, 1, 23},
               {208 + 296 * 14, 22, 1, 23}};
  for (const auto& c : cases) {
    // A count of 1 and a larger count go through different calls in DotsRow::Count; both must end
    // at the same place.
    for (bool as_block : {false, true}) {
      Screen screen;
      screen.Clear();
      RunScreen shown(screen);
      if (as_block) {
        shown.Writing().Begin();
        shown.Writing().Count(c.records);
      } else {
        CountEach(shown.Writing(), c.records);
      }
      EXPECT_EQ(Text(screen, 8, 1, 22), "Creating New Bulletin ");
      EXPECT_EQ(screen.Attribute(8, 1), 13);
      if (c.last_row) {
        EXPECT_EQ(screen.CursorRow(), c.last_row) << c.records;
        EXPECT_EQ(screen.CursorColumn(), c.last_column) << c.records;
        EXPECT_EQ(screen.Char(c.last_row, c.last_column), '.');
        EXPECT_EQ(screen.Attribute(c.last_row, c.last_column), 13);
      } else {
        EXPECT_EQ(screen.CursorColumn(), 1);
      }
      // The label ends at column 22 and the first dot is at 24, so column 23 stays blank.
      EXPECT_EQ(screen.Char(8, 23), ' ');
      // This has to be checked before CopyFailed, which writes on row 23 itself when the dots have
      // reached row 22.
      EXPECT_EQ(screen.Char(23, 1), ' ');
      shown.Waits().CopyFailed();
      EXPECT_EQ(RowText(screen, c.wait_row), "Error Writing Stats Bulletin File")
          << c.records << (as_block ? " as a block" : "");
    }
  }
}

TEST(RunScreen, FailureLinesAtTheCursor) {
  Screen screen;
  screen.Clear();
  RunScreen shown(screen);
  shown.PlaceFailures();
  EXPECT_EQ(screen.CursorRow(), 15);
  EXPECT_EQ(screen.CursorColumn(), 10);
  // The first text starts at the placed column 10, hence the nine blanks expected before it. Each
  // later line starts at column 1 of the next row.
  shown.ShowErrorText(DosFiles::CodeFailure(kCodeFileNotFound));
  shown.ShowFailure(DosFiles::CodeFailure(kCodeAccessDenied), "BLT\\STATS.BLT");
  shown.ShowFailure(DosFiles::CodeFailure(kCodeDiskFull));
  // Takes three rows: a blank one, the number with a blank before it, and the failure line.
  shown.ShowConfigurationFailure(HostFailure(HostError::kIo));
  EXPECT_EQ(RowText(screen, 15), "         File not found");
  EXPECT_EQ(RowText(screen, 16), "Error: BLT\\STATS.BLT Access denied");
  EXPECT_EQ(RowText(screen, 17), "Error: Disk is full");
  EXPECT_EQ(RowText(screen, 18), "");
  EXPECT_EQ(RowText(screen, 19), " 57");
  EXPECT_EQ(RowText(screen, 20), "Error: Device I/O error");
}

// A run's publishing as the sysop sees it: the writing dots end on row 8,
// so the wait takes rows 9 and 10 and the outcome starts on row 10.
struct Shown {
  Screen screen;
  FakeHost host;
  FakeClock clock;
  bool published = false;
};

// Adds the work file and the BLT directory only where the host lacks them, so a test can prepare
// its own. A `write_error` other than 0 stands for a work file whose writing failed.
void Publish(Shown& s, bool written, int16_t write_error = 0,
             const std::string& bulletin = "BLT\\STATS.BLT") {
  if (!s.host.Has("Quorvelt.Tmp")) s.host.AddFile("Quorvelt.Tmp", "new bulletin");
  if (!s.host.Has("BLT")) s.host.AddDirectory("BLT");
  DosFiles files(s.host);
  s.screen.Clear();
  // No record is counted on this RunScreen, so its writing row stays 8 and the wait starts on row
  // 9. It ends with the call, while the drawn screen stays in `s`.
  RunScreen shown(s.screen);
  BulletinOutcome outcome;
  outcome.written = written;
  if (write_error != 0) {
    outcome.status = Status::Failure(write_error);
    outcome.failed = BulletinOutcome::Failed::kWrite;
  }
  const Publication publication = PublishBulletin(files, shown.Waits(), s.clock, outcome, bulletin);
  shown.ShowPublication(publication, written);
  s.published = publication.status.ok();
}

TEST(RunScreen, TheWaitDisplay) {
  Shown s;
  s.host.FailOn(FakeHost::Op::kReplace, "BLT/STATS.BLT", HostError::kSharing, 1, 2);
  Publish(s, true);
  EXPECT_TRUE(s.published);
  EXPECT_EQ(RowText(s.screen, 9), "Error Writing Stats Bulletin File");
  // The row is cleared in the text colour before the words are printed, so all 80 columns carry
  // it.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.screen.Attribute(9, c), 11) << c;
  // The outcome is printed over the start of the waiting row.
  std::string waiting = Text(s.screen, 10, 1, 61);
  EXPECT_EQ(waiting.substr(0, 36), " Stats Bulletin Created Successfully");
  // The outcome covers columns 1 to 36, so the wait's text shows from column 37, with the end of
  // "Attempt". Second 4 is at column 44, second 5 prints " 5" at 45 and 46, and second 6 goes to
  // 40 + 6 + 2 = 48, which leaves 47 blank.
  EXPECT_EQ(Text(s.screen, 10, 37, 61), "pt  .... 5 .... 10.... 15");
  for (int c : {45, 46, 52, 53, 54, 59, 60, 61}) EXPECT_EQ(s.screen.Attribute(10, c), 14) << c;
  for (int c : {41, 44, 47, 48, 55, 58, 62, 80}) EXPECT_EQ(s.screen.Attribute(10, c), 11) << c;
}

// Records the waiting row each time the screen is shown, with the time.
struct WaitRecorder final : ScreenObserver {
  FakeClock* clock = nullptr;
  std::vector<std::pair<int64_t, std::string>> shown;
  void Changed(const Screen&) override {}
  // Pairs the row's text with the ticks paused so far, which ties each flush to a moment of the
  // wait.
  void Flush(const Screen& s) override { shown.push_back({clock->paused_ticks, RowText(s, 10)}); }
};

TEST(RunScreen, EachSecondOfTheWaitIsShownAsItPasses) {
  Shown s;
  WaitRecorder recorder;
  recorder.clock = &s.clock;
  s.screen.SetObserver(&recorder);
  s.host.FailOn(FakeHost::Op::kReplace, "BLT/STATS.BLT", HostError::kSharing, 1);
  Publish(s, true);
  // One flush comes from CopyFailed and one from each of the 15 seconds. The test must stop on any
  // other count, as the loop below uses the index on `ends`, which has 16 entries.
  ASSERT_EQ(recorder.shown.size(), 16u);
  // After each second, the line as far as that second's mark.
  const std::string final_line = "Waiting 15 Seconds For Another Attempt  .... 5 .... 10.... 15";
  // The first length is 38, not 39, because RowText cuts the blank after "Attempt". A dot adds one
  // column, while " 10" moves the end from 51 to 54.
  const size_t ends[16] = {38, 41, 42, 43, 44, 46, 48, 49, 50, 51, 54, 55, 56, 57, 58, 61};
  for (size_t i = 0; i < recorder.shown.size(); ++i) {
    // A second is 18 ticks, so the first text is shown at tick 0 and the last at 270.
    EXPECT_EQ(recorder.shown[i].first, static_cast<int64_t>(i) * 18) << i;
    EXPECT_EQ(recorder.shown[i].second, final_line.substr(0, ends[i])) << i;
  }
}

TEST(RunScreen, TheOutcomeLines) {
  // With `copied` true the outcome skips a row and starts on row 10, so row 9 is expected blank;
  // with false it starts on row 9. The empty last entry checks that nothing follows.
  const struct {
    const char* name;
    Publication publication;
    bool copied;
    std::vector<std::string> rows;  // from row 9
  } cases[] = {
      {"published", {}, true, {"", " Stats Bulletin Created Successfully", ""}},
      {"not published",
       {DosFiles::CodeFailure(kCodePathNotFound), {}, false},
       true,
       {"", " Quorvelt Bulletin Was NOT Created Successfully",
        "The Error Message is: Path not found", ""}},
      {"no copy tried",
       {DosFiles::CodeFailure(kCodeOther), {}, false},
       false,
       {" Quorvelt Bulletin Was NOT Created Successfully", "The Error Message is: Undefined error",
        ""}},
      {"a full disk's work file removed",
       {DosFiles::CodeFailure(kCodeDiskFull), {}, true},
       false,
       {" Quorvelt Bulletin Was NOT Created Successfully", "The Error Message is: Disk is full",
        "The Work File Quorvelt.Tmp Was Removed", ""}},
      {"a full disk's work file kept",
       {DosFiles::CodeFailure(kCodeDiskFull), DosFiles::CodeFailure(kCodeAccessDenied), false},
       false,
       {" Quorvelt Bulletin Was NOT Created Successfully", "The Error Message is: Disk is full",
        "Error: Access denied", ""}},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.Clear();
    RunScreen shown(screen);
    shown.ShowPublication(c.publication, c.copied);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RowText(screen, 9 + static_cast<int>(i)), c.rows[i]) << c.name << ", row " << 9 + i;
    }
  }
  // A work file left behind once published is told where the cursor stood.
  Screen screen;
  screen.Clear();
  RunScreen shown(screen);
  shown.ShowPublication({{}, DosFiles::CodeFailure(kCodeAccessDenied), false}, true);
  EXPECT_EQ(RowText(screen, 1), "Error: Access denied");
  // The failure to erase does not move the outcome line, since ShowPublication places the cursor
  // again after telling it.
  EXPECT_EQ(RowText(screen, 10), " Stats Bulletin Created Successfully");
}

TEST(RunScreen, EightFailedCopies) {
  Shown s;  // every copy meets a missing directory
  Publish(s, true, 0, "NODIR\\STATS.BLT");
  EXPECT_FALSE(s.published);
  EXPECT_EQ(RowText(s.screen, 9), "Error Writing Stats Bulletin File");
  // The outcome has 47 characters, and the marks of the last wait remain to its right, so only
  // that part is compared.
  EXPECT_EQ(RowText(s.screen, 10).substr(0, 47), " Quorvelt Bulletin Was NOT Created Successfully");
  EXPECT_EQ(RowText(s.screen, 11), "The Error Message is: Path not found");
}

}  // namespace
}  // namespace quorvelt
