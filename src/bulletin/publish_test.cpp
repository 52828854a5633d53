#include "bulletin/publish.h"

#include <gtest/gtest.h>

#include "base/testing/fake_clock.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

std::string Text(const Screen& s, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.Char(row, c));
  return out;
}

std::string RowText(const Screen& s, int row) {
  std::string out = Text(s, row, 1, 80);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Published {
  bool published;
  Screen screen;
  FakeHost host;
  FakeClock clock;
};

void Publish(Published& p, bool written, int16_t write_error = 0, int16_t console_row = 8) {
  if (!p.host.Has("Quorvelt.Tmp")) p.host.AddFile("Quorvelt.Tmp", "new bulletin");
  if (!p.host.Has("BLT/STATS.BLT") && !p.host.Has("BLT")) p.host.AddDirectory("BLT");
  DosFiles files(p.host);
  p.screen.Clear();
  BulletinOutcome outcome;
  outcome.written = written;
  outcome.write_error = write_error;
  outcome.console_row = console_row;
  p.published = PublishBulletin(files, p.screen, p.clock, outcome, "BLT\\STATS.BLT");
}

TEST(Publish, FirstAttemptSucceeds) {
  Published p;
  p.host.AddDirectory("BLT");
  p.host.AddFile("BLT/STATS.BLT", "old");
  Publish(p, true);
  EXPECT_TRUE(p.published);
  EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), "new bulletin");
  EXPECT_FALSE(p.host.Has("Quorvelt.Tmp"));
  EXPECT_EQ(RowText(p.screen, 9), "");
  EXPECT_EQ(RowText(p.screen, 10), " Stats Bulletin Created Successfully");
  EXPECT_EQ(p.clock.paused_ticks, 0);
}

TEST(Publish, TheWaitDisplay) {
  Published p;
  p.host.AddDirectory("BLT");
  p.host.FailOn(Op::kReplace, "BLT/STATS.BLT", HostError::kSharing, 1, 2);
  Publish(p, true);
  EXPECT_TRUE(p.published);
  EXPECT_EQ(p.clock.paused_ticks, 2 * 15 * 18);
  EXPECT_EQ(RowText(p.screen, 9), "Error Writing Stats Bulletin File");
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(p.screen.Attribute(9, c), 11) << c;
  // The outcome is printed over the start of the waiting row.
  std::string waiting = Text(p.screen, 10, 1, 61);
  EXPECT_EQ(waiting.substr(0, 36), " Stats Bulletin Created Successfully");
  EXPECT_EQ(Text(p.screen, 10, 37, 61), "pt  .... 5 .... 10.... 15");
  for (int c : {45, 46, 52, 53, 54, 59, 60, 61}) EXPECT_EQ(p.screen.Attribute(10, c), 14) << c;
  for (int c : {41, 44, 47, 48, 55, 58, 62, 80}) EXPECT_EQ(p.screen.Attribute(10, c), 11) << c;
  EXPECT_FALSE(p.host.Has("Quorvelt.Tmp"));
}

TEST(Publish, EightFailuresAndTheWorkFileStays) {
  Published p;  // every copy meets a missing directory
  p.host.AddFile("Quorvelt.Tmp", "new bulletin");
  {
    DosFiles files(p.host);
    p.screen.Clear();
    BulletinOutcome outcome;
    outcome.written = true;
    p.published = PublishBulletin(files, p.screen, p.clock, outcome, "NODIR\\STATS.BLT");
  }
  EXPECT_FALSE(p.published);
  EXPECT_EQ(p.clock.paused_ticks, 8 * 15 * 18);
  EXPECT_EQ(RowText(p.screen, 9), "Error Writing Stats Bulletin File");
  EXPECT_EQ(RowText(p.screen, 10).substr(0, 47), " Quorvelt Bulletin Was NOT Created Successfully");
  EXPECT_EQ(RowText(p.screen, 11), "The Error Message is: Path not found");
  EXPECT_TRUE(p.host.Has("Quorvelt.Tmp"));
  EXPECT_EQ(std::count(p.host.log.begin(), p.host.log.end(), "replace NODIR/STATS.BLT"), 8);
}

TEST(Publish, OtherOutcomes) {
  {  // Nothing written: no copy, the report on row D + 1.
    Published p;
    p.host.AddDirectory("BLT");
    p.host.AddFile("BLT/STATS.BLT", "old");
    Publish(p, false, 0, 9);
    EXPECT_FALSE(p.published);
    EXPECT_EQ(RowText(p.screen, 10), " Quorvelt Bulletin Was NOT Created Successfully");
    EXPECT_EQ(RowText(p.screen, 11), "The Error Message is: Undefined error");
    EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), "old");
    EXPECT_TRUE(p.host.Has("Quorvelt.Tmp"));
  }
  {  // A failed write of the work file names its own error. Only a full
     // disk removes the work file, and says so; a removal that fails says why.
    struct Case {
      int16_t write_error;
      HostError removal;
      bool kept;
      std::string row10, row11;
    } cases[] = {
        {61, HostError::kNone, false, "Disk is full", "The Work File Quorvelt.Tmp Was Removed"},
        {61, HostError::kAccessDenied, true, "Disk is full", "Error: Access denied"},
        {57, HostError::kNone, true, "Device I/O error", ""},
        {0, HostError::kNone, true, "Undefined error", ""},
    };
    for (const Case& c : cases) {
      Published p;
      if (c.removal != HostError::kNone) p.host.FailOn(Op::kRemove, "Quorvelt.Tmp", c.removal);
      Publish(p, false, c.write_error);
      EXPECT_EQ(RowText(p.screen, 9), " Quorvelt Bulletin Was NOT Created Successfully");
      EXPECT_EQ(RowText(p.screen, 10), "The Error Message is: " + c.row10);
      EXPECT_EQ(RowText(p.screen, 11), c.row11) << c.write_error;
      EXPECT_EQ(p.host.Has("Quorvelt.Tmp"), c.kept) << c.write_error;
    }
  }
  {  // A read-only bulletin keeps its bytes.
    Published p;
    p.host.AddDirectory("BLT");
    p.host.AddFile("BLT/STATS.BLT", "old", true);
    Publish(p, true);
    EXPECT_EQ(RowText(p.screen, 11), "The Error Message is: Read-only conflict");
    EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), "old");
  }
  {  // The work file cannot be deleted: one error line, still published, one copy.
    Published p;
    p.host.AddDirectory("BLT");
    p.host.FailOn(Op::kRemove, "Quorvelt.Tmp", HostError::kAccessDenied);
    Publish(p, true);
    EXPECT_TRUE(p.published);
    EXPECT_EQ(RowText(p.screen, 1), "Error: Access denied");
    EXPECT_EQ(RowText(p.screen, 10), " Stats Bulletin Created Successfully");
    EXPECT_EQ(std::count(p.host.log.begin(), p.host.log.end(), "committed BLT/STATS.BLT"), 1);
  }
}

// Records the waiting row each time the screen is shown, with the time.
struct WaitRecorder final : ScreenObserver {
  FakeClock* clock = nullptr;
  std::vector<std::pair<int64_t, std::string>> shown;
  void Changed(const Screen&) override {}
  void Flush(const Screen& s) override { shown.push_back({clock->paused_ticks, RowText(s, 11)}); }
};

TEST(Publish, EachSecondOfTheWaitIsShownAsItPasses) {
  Screen screen;
  FakeClock clock;
  WaitRecorder recorder;
  recorder.clock = &clock;
  screen.SetObserver(&recorder);
  ShowRetryWait(screen, clock, 10);
  ASSERT_EQ(recorder.shown.size(), 16u);
  // After each second, the line as far as that second's mark.
  const std::string final_line = "Waiting 15 Seconds For Another Attempt  .... 5 .... 10.... 15";
  const size_t ends[16] = {38, 41, 42, 43, 44, 46, 48, 49, 50, 51, 54, 55, 56, 57, 58, 61};
  for (size_t i = 0; i < recorder.shown.size(); ++i) {
    EXPECT_EQ(recorder.shown[i].first, static_cast<int64_t>(i) * 18) << i;
    std::string expected = final_line.substr(0, ends[i]);
    EXPECT_EQ(recorder.shown[i].second, expected) << i;
  }
}

}  // namespace
}  // namespace quorvelt
