/*
 * Runs OutputFile against a fake host with injected faults and checks both the message told and
 * the files left behind. The cases cover refusals at Begin, failures while writing or committing,
 * a large output made of many pieces, and standard output.
 */
#include "dos/output_file.h"

#include <gtest/gtest.h>

#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

// One refused output: `what` labels a failing check, `name` is the output tried, and `text` is the
// message expected.
struct Refusal {
  const char* what;
  const char* name;
  const char* text;
};

TEST(OutputFile, RefusedOutputsLeaveTheFileAsItWas) {
  const Refusal cases[] = {
      {"the history, in another letter case", "QUORVELT.DAT", "Access denied"},
      {"the statistics through a link", "LINK.DAT", "Access denied"},
      {"a read-only file", "RO.TXT", "Read-only conflict"},
      {"a directory", "SUB", "Access denied"},
      {"a file locked elsewhere", "LOCKED.TXT", "Sharing conflict"},
      {"a missing directory", "NODIR/X.PNG", "Path not found"},
  };
  for (const Refusal& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", "history");
    host.AddFile("PCBSTATS.DAT", "stats");
    host.AddFile("LINK.DAT", "stats");
    // Makes the two names one file, so the refusal must come from file identity and not from
    // comparing names.
    host.aliases.push_back({"LINK.DAT", "PCBSTATS.DAT"});
    host.AddFile("RO.TXT", "old", true);
    host.AddDirectory("SUB");
    host.AddFile("LOCKED.TXT", "old");
    // The lock is the host's own check, met when the replacement begins, so it is injected there
    // instead of being set on the file.
    host.FailOn(Op::kReplace, "LOCKED.TXT", HostError::kSharing);
    // A copy taken before Begin: the contents are compared by name, and the count then shows up a
    // temporary or a target created by mistake.
    const auto before = host.files;
    OutputFile out(host, c.name);
    Status result = out.Begin({"Quorvelt.Dat", "PCBSTATS.DAT"});
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(OutputFailureText(result, false), c.text) << c.what;
    // A refused output must also turn down the calls that follow, even if the caller ignores
    // Begin's result.
    EXPECT_FALSE(out.Write("new").ok()) << c.what;
    EXPECT_FALSE(out.Commit().ok()) << c.what;
    for (const auto& [name, file] : before) EXPECT_EQ(host.Bytes(name), file.bytes) << c.what;
    EXPECT_EQ(host.files.size(), before.size()) << c.what << ": a file was left";
  }
}

TEST(OutputFile, AFailureAtAnyStepKeepsTheOldFile) {
  struct Step {
    Op op;
    const char* text;
  };
  for (const Step& step : {Step{Op::kWrite, "Disk is full"}, Step{Op::kCommit, "Disk is full"}}) {
    FakeHost host;
    host.AddFile("OUT.PNG", "good picture");
    host.FailOn(step.op, "OUT.PNG", HostError::kNoSpace);
    OutputFile out(host, "OUT.PNG");
    ASSERT_TRUE(out.Begin({}).ok());
    // Bytes past one block reach the host before the commit.
    Status written = out.Write(std::string(200 * 1024, 'x'));
    // 200 KB is more than the 128 KB block, so an injected write fault comes back from Write
    // itself; the commit fault lets Write succeed and appears only here. Either way `result` holds
    // the first failure.
    Status result = written.ok() ? out.Commit() : written;
    EXPECT_EQ(OutputFailureText(result, false), step.text);
    // Once failed it stays failed: nothing more is taken or put in place.
    EXPECT_FALSE(out.Write("more").ok());
    EXPECT_FALSE(out.Commit().ok());
    EXPECT_EQ(host.Bytes("OUT.PNG"), "good picture");
    EXPECT_EQ(host.files.size(), 1u) << "a temporary was left";
  }
}

TEST(OutputFile, WritesInPiecesReplaceTheFileWhole) {
  FakeHost host;
  host.AddFile("OUT.HTM", "old page");
  OutputFile out(host, "OUT.HTM");
  ASSERT_TRUE(out.Begin({"Quorvelt.Dat"}).ok());
  std::string all;
  for (int i = 0; i < 3000; ++i) {
    // Between 0 and 96 dots vary the row length. The 3000 rows come to 166,575 bytes, past the
    // 131,072 of one block, so a flush falls in the middle of the rows.
    std::string row = "row " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.');
    all += row;
    ASSERT_TRUE(out.Write(row).ok());
  }
  // Larger than a block while rows are still pending: they must be flushed ahead of it, or the
  // final comparison finds the bytes out of order.
  ASSERT_TRUE(out.Write(std::string(300 * 1024, 'z')).ok());
  all += std::string(300 * 1024, 'z');
  EXPECT_EQ(host.Bytes("OUT.HTM"), "old page") << "replaced before the commit";
  ASSERT_TRUE(out.Commit().ok());
  EXPECT_EQ(host.Bytes("OUT.HTM"), all);
}

TEST(OutputFile, StandardOutputNamesTheSystemsReason) {
  struct Case {
    HostError error;
    const char* text;
    bool broken_pipe;
  };
  for (const Case& c : {Case{HostError::kNone, "", false},
                        Case{HostError::kNoSpace, "No space left on device", false},
                        Case{HostError::kBrokenPipe, "Broken pipe", true},
                        Case{HostError::kIo, "Input/output error", false}}) {
    FakeHost host;
    // A real file of that name, so the last check can prove that "-" never touches it.
    host.AddFile("-", "a file named -");
    if (c.error != HostError::kNone) host.FailOn(Op::kStandard, "stdout", c.error);
    OutputFile out(host, "-");
    ASSERT_TRUE(out.Begin({"-"}).ok()) << "standard output is no file of the board";
    // Five bytes stay pending, so Write succeeds even with a fault injected; the failure comes out
    // of the flush inside Commit.
    ASSERT_TRUE(out.Write("bytes").ok());
    Status result = out.Commit();
    EXPECT_EQ(OutputFailureText(result, true), c.text);
    EXPECT_EQ(ReaderGone(result), c.broken_pipe);
    EXPECT_EQ(host.standard_output, c.error == HostError::kNone ? "bytes" : "");
    EXPECT_EQ(host.Bytes("-"), "a file named -");
  }
}

}  // namespace
}  // namespace quorvelt
