// The viewer's failures, each told on standard error in its own words with
// its exit status, over a fake host and a stand-in for the picture library.
#include "view/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/output_file.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

Result<std::string, PictureFailure> Drawn(std::string_view) { return std::string("PNG"); }
Result<std::string, PictureFailure> NotDrawn(std::string_view) {
  return PictureFailure{PictureFailure::Kind::kNotDrawn, 3};
}
std::string Words(PictureFailure failure) {
  return "library error " + std::to_string(failure.renderer_error);
}

std::string Usage() {
  FakeHost host;
  EXPECT_EQ(RunView({"--help"}, host, false, {Drawn, Words}), 0);
  return host.standard_output;
}

TEST(View, EachFailureIsToldInItsWordsWithItsStatus) {
  const std::string usage = Usage();
  ASSERT_NE(usage.find("usage: quorvelt-view"), std::string::npos);
  const struct {
    const char* what;
    std::vector<std::string> args;
    Op op;  // the call that fails on B.BLT, when `error` is given
    HostError error;
    bool picture_fails;
    int status;
    std::string told;
  } cases[] = {
      {"option",
       {"--pgn", "B.BLT"},
       Op::kOpen,
       HostError::kNone,
       false,
       2,
       "quorvelt-view: unknown option '--pgn'\n" + usage},
      {"its file",
       {"B.BLT", "--png"},
       Op::kOpen,
       HostError::kNone,
       false,
       2,
       "quorvelt-view: option '--png' needs a file name\n" + usage},
      {"top",
       {"--top", "x", "B.BLT"},
       Op::kOpen,
       HostError::kNone,
       false,
       2,
       "quorvelt-view: option '--top' needs a number of lines\n" + usage},
      {"second",
       {"B.BLT", "C.BLT"},
       Op::kOpen,
       HostError::kNone,
       false,
       2,
       "quorvelt-view: one display file only ('C.BLT' is a second)\n" + usage},
      {"none",
       {"--plain"},
       Op::kOpen,
       HostError::kNone,
       false,
       2,
       "quorvelt-view: no display file named\n" + usage},
      {"two streams",
       {"--png", "-", "--html", "-", "B.BLT"},
       Op::kOpen,
       HostError::kNone,
       false,
       2,
       "quorvelt-view: one output only can be '-' (standard output)\n" + usage},
      {"directory",
       {"DIR"},
       Op::kOpen,
       HostError::kNone,
       false,
       1,
       "quorvelt-view: DIR: is a directory\n"},
      {"special",
       {"FIFO"},
       Op::kOpen,
       HostError::kNone,
       false,
       1,
       "quorvelt-view: FIFO: not a regular file\n"},
      {"missing",
       {"GONE.BLT"},
       Op::kOpen,
       HostError::kNone,
       false,
       1,
       "quorvelt-view: GONE.BLT: File not found\n"},
      {"info",
       {"B.BLT"},
       Op::kInfo,
       HostError::kAccessDenied,
       false,
       1,
       "quorvelt-view: B.BLT: Access denied\n"},
      {"open",
       {"B.BLT"},
       Op::kOpen,
       HostError::kAccessDenied,
       false,
       1,
       "quorvelt-view: B.BLT: Access denied\n"},
      {"read",
       {"B.BLT"},
       Op::kRead,
       HostError::kIo,
       false,
       1,
       "quorvelt-view: B.BLT: Device I/O error\n"},
      {"output",
       {"--html", "B.HTM", "B.BLT"},
       Op::kReplace,
       HostError::kNoSpace,
       false,
       1,
       "quorvelt-view: B.HTM: Disk is full\n"},
      {"picture",
       {"--png", "B.PNG", "B.BLT"},
       Op::kOpen,
       HostError::kNone,
       true,
       1,
       "quorvelt-view: B.PNG: library error 3\n"},
      {"drawn", {"--png", "B.PNG", "B.BLT"}, Op::kOpen, HostError::kNone, false, 0, ""},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.AddFile("B.BLT", "@X0FHello\r\n");
    host.AddDirectory("DIR");
    host.AddFile("FIFO", "");
    host.files["FIFO"].is_special = true;
    if (c.error != HostError::kNone) {
      host.FailOn(c.op, c.op == Op::kReplace ? "B.HTM" : "B.BLT", c.error);
    }
    const PictureDrawer drawer{c.picture_fails ? NotDrawn : Drawn, Words};
    EXPECT_EQ(RunView(c.args, host, false, drawer), c.status) << c.what;
    EXPECT_EQ(host.standard_error, c.told) << c.what;
  }
}

// --top shows as many lines as it is given, in decimal.
TEST(View, TheTopLinesAsAsked) {
  std::string display;
  for (int i = 1; i <= 20; ++i) display += "line " + std::to_string(i) + "\r\n";
  for (const auto& [top, last] : {std::pair{"9", "line 9\n"}, std::pair{"12", "line 12\n"}}) {
    FakeHost host;
    host.AddFile("B.BLT", display);
    EXPECT_EQ(RunView({"--top", top, "B.BLT"}, host, false, {Drawn, Words}), 0) << top;
    const std::string& out = host.standard_output;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::stol(top)) << out;
    EXPECT_TRUE(out.ends_with(last)) << out;
  }
}

// A page too long to be held whole is written as it grows: once one of
// those writes fails, nothing more goes to it, it is not put in place, and
// the failure is told once.
TEST(View, AnOutputWhoseWriteFailedIsLeftUnfinished) {
  std::string display;
  for (int i = 0; i < 4000; ++i) display += "@X0FHello\r\n";
  FakeHost host;
  host.AddFile("B.BLT", display);
  host.AddFile("B.HTM", "old");
  host.FailOn(Op::kWrite, "B.HTM", HostError::kNoSpace);
  EXPECT_EQ(RunView({"--html", "B.HTM", "B.BLT"}, host, false, {Drawn, Words}), 1);
  EXPECT_EQ(host.standard_error, "quorvelt-view: B.HTM: Disk is full\n");
  EXPECT_EQ(host.Bytes("B.HTM"), "old");
}

// The usage or the version is all those two ask for: a standard output that
// cannot take it fails with the system's reason; a reader that went away
// ends the viewer quietly, as for a display.
TEST(View, AnUnwrittenUsageOrVersionIsAFailure) {
  const struct {
    HostError error;
    int status;
    std::string told;
  } cases[] = {
      {HostError::kNoSpace, 1, "quorvelt-view: standard output: No space left on device\n"},
      {HostError::kIo, 1, "quorvelt-view: standard output: Input/output error\n"},
      {HostError::kBrokenPipe, kStatusBrokenPipe, ""},
  };
  for (const char* option : {"--help", "--version"}) {
    for (const auto& c : cases) {
      FakeHost host;
      host.FailOn(Op::kStandard, "stdout", c.error);
      EXPECT_EQ(RunView({option}, host, false, {Drawn, Words}), c.status) << option;
      EXPECT_EQ(host.standard_error, c.told) << option;
    }
  }
}

}  // namespace
}  // namespace quorvelt
