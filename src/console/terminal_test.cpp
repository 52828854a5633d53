/*
 * Checks the exact bytes that screen contents turn into, as a transcript and as live frames, along
 * with the choice of a smart terminal and the error kept by FdOutput. The renderer tests write to
 * a CapturedOutput and take their time from a FakeClock, so frame pacing depends on no real delay.
 * Most call Flush directly, which needs no observer on the screen; the pacing test attaches the
 * renderer and lets the screen's own notices drive it.
 */
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/testing/fake_clock.h"
#include "console/cp437.h"

namespace quorvelt {
namespace {

// Counts the calls as well as keeping the bytes: Draw makes one write per frame, so `writes` is
// the number of frames.
struct CapturedOutput final : TerminalOutput {
  std::string bytes;
  int writes = 0;
  void Write(std::string_view b) override {
    bytes += b;
    ++writes;
  }
};

TEST(Cp437, BytesBecomeUtf8) {
  EXPECT_EQ(Cp437ToUtf8("A\xc4\xb3\xda\xbf"), "A\u2500\u2502\u250c\u2510");
  EXPECT_EQ(Cp437ToUtf8("\x01\x7f\xe1\xff"), "\u263a\u2302\u00df\u00a0");
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
}

TEST(Transcript, FinalScreenAsText) {
  Screen s;
  s.Clear();
  s.PlaceCursor(2, 1);
  s.PrintAt("Banner   ", 11);
  s.PlaceCursor(5, 1);
  // Byte 196 is the CP437 horizontal line, which comes out as U+2500. The colours given here leave
  // no trace in the transcript.
  s.PrintAt(std::string(3, static_cast<char>(196)), 10);
  s.PlaceCursor(8, 4);
  s.PrintLine("done");
  EXPECT_EQ(ScreenTranscript(s), "\nBanner\n\n\n\u2500\u2500\u2500\n\n\n   done\n");
  Screen empty;
  EXPECT_EQ(ScreenTranscript(empty), "");
  Screen bottom;
  // The last cell of the screen: 24 empty rows above it are kept because a used row follows them,
  // and so are the 79 blanks to its left.
  bottom.PlaceCursor(25, 80);
  bottom.PrintAt("z", 7);
  std::string t = ScreenTranscript(bottom);
  EXPECT_EQ(t, std::string(24, '\n') + std::string(79, ' ') + "z\n");
}

TEST(LiveRenderer, ColoursAreMappedFromDosToAnsi) {
  EXPECT_EQ(AnsiColor(1), 4);  // blue
  EXPECT_EQ(AnsiColor(4), 1);  // red
  EXPECT_EQ(AnsiColor(3), 6);  // cyan
  EXPECT_EQ(AnsiColor(6), 3);  // brown shows as yellow
  EXPECT_EQ(AnsiColor(14), 3);
  FakeClock clock;
  CapturedOutput out;
  LiveRenderer live(out, clock);
  Screen s;
  s.PlaceCursor(2, 1);
  s.PrintAt("Q", 11);  // light cyan
  s.PlaceCursor(2, 2);
  // 0x9C is blink (0x80), background 1 (blue) and foreground 12 (light red), hence 5, 44 and 91 in
  // the expected sequence.
  s.PrintAt("R", 0x9C);  // blinking light red on blue
  live.Flush(s);
  // There is no cursor move between the two cells, since drawing Q already leaves the terminal's
  // cursor at column 2.
  EXPECT_NE(out.bytes.find("\x1b[2;1H\x1b[0;96;40mQ\x1b[0;91;44;5mR"), std::string::npos)
      << out.bytes;
}

TEST(LiveRenderer, TheFirstFrameClearsAndPaintsTheWindowInDosColours) {
  FakeClock clock;
  CapturedOutput out;
  LiveRenderer live(out, clock);
  Screen s;
  s.Clear();
  s.PlaceCursor(1, 1);
  s.PrintAt("A", 0);  // black on black still shows as such
  live.Flush(s);
  const std::string blank_row = std::string(80, ' ');
  // The blank after A has the default attribute 7, so a second colour sequence comes before it;
  // the rest of the window then needs none.
  const std::string start = "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;30;40mA\x1b[0;37;40m ";
  EXPECT_EQ(out.bytes.substr(0, start.size()), start);
  // Every blank of rows 1 to 24 is drawn light grey on black; row 25 is not.
  EXPECT_NE(out.bytes.find("\x1b[2;1H" + blank_row), std::string::npos);
  // The reset straight after row 24's blanks shows that no cell of row 25 was sent.
  EXPECT_NE(out.bytes.find("\x1b[24;1H" + blank_row + "\x1b[0m"), std::string::npos);
  EXPECT_EQ(out.bytes.find("\x1b[25;"), std::string::npos);
  // Later frames send only what changed.
  size_t before = out.bytes.size();
  s.PlaceCursor(3, 5);
  s.PrintAt("B", 7);
  live.Flush(s);
  // The closing cursor move goes back to column 5 because PrintAt leaves the model's cursor on the
  // cell it wrote.
  EXPECT_EQ(out.bytes.substr(before), "\x1b[3;5H\x1b[0;37;40mB\x1b[0m\x1b[3;5H");
}

TEST(LiveRenderer, SendsOnlyChangedCellsAtMostOnceAFrame) {
  FakeClock clock;
  CapturedOutput out;
  LiveRenderer live(out, clock);
  Screen s;
  s.SetObserver(&live);
  s.Clear();  // the first change draws at once
  int first = out.writes;
  EXPECT_EQ(first, 1);
  const size_t first_frame = out.bytes.size();
  // The dots go round columns 23 to 77, so after 55 of them the cells no longer change, yet each
  // PrintAt still notifies the renderer. The clock moves 10 ms every 1000 dots, 1000 ms in all,
  // which allows at most 1000 / 33 + 1 = 31 frames.
  for (int i = 0; i < 100000; ++i) {
    s.PlaceCursor(7, 23 + i % 55);
    s.PrintAt(".", 12);
    if (i % 1000 == 0) clock.now_ms += 10;
  }
  // A second of dots: at most one frame per 33 ms, each small.
  EXPECT_LE(out.writes - first, 1000 / LiveRenderer::kFrameMillis + 1);
  EXPECT_LT(out.bytes.size() - first_frame, 2048u);
  size_t before = out.bytes.size();
  live.Flush(s);  // nothing changed: only the cursor is placed
  // Such a frame holds just the reset and one cursor move, 11 bytes here.
  EXPECT_LT(out.bytes.size() - before, 24u);
  live.Finish(s);
  // The dots on row 7 are the last used cells, so the cursor ends on row 8.
  EXPECT_NE(out.bytes.rfind("\x1b[0m\x1b[8;1H"), std::string::npos);
}

// A write the descriptor refuses is kept as its errno.
TEST(FdOutput, KeepsTheFirstFailedWrite) {
  const std::string name = ::testing::TempDir() + "fd_output_test.txt";
  const int writer = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(writer, 0);
  FdOutput good(writer);
  good.Write("taken");
  EXPECT_EQ(good.error(), 0);
  close(writer);
  const int reader = open(name.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  // The file exists and the descriptor is valid, so the failure comes from its read-only mode,
  // which write reports as EBADF.
  FdOutput refused(reader);  // open for reading only: it takes no bytes
  refused.Write("lost");
  EXPECT_EQ(refused.error(), EBADF);
  close(reader);
  remove(name.c_str());
}

TEST(SmartTerminal, ATerminalThatTakesColours) {
  // Each case that is not smart fails for one reason alone: no terminal, "dumb", TERM null, TERM
  // empty, or NO_COLOR with a value. The "linux" case shows that an empty NO_COLOR counts as
  // unset.
  struct Case {
    bool is_terminal;
    const char* term;
    const char* no_color;
    bool smart;
  } cases[] = {{true, "xterm", nullptr, true},   {true, "linux", "", true},
               {false, "xterm", nullptr, false}, {true, "dumb", nullptr, false},
               {true, nullptr, nullptr, false},  {true, "", nullptr, false},
               {true, "xterm", "1", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SmartTerminal(c.is_terminal, c.term, c.no_color), c.smart)
        << c.is_terminal << " " << (c.term ? c.term : "(unset)") << " "
        << (c.no_color ? c.no_color : "(unset)");
  }
}

}  // namespace
}  // namespace quorvelt
