/*
 * Exercises the history commands through RunHistoryTool against an in-memory host, so a test can
 * compare status, messages and file bytes without touching a disk. Block builds one run of
 * records, and the constants join such runs into histories whose record numbers the expected
 * messages quote. A test puts a history into a FakeHost, sets any fault it wants, runs the command
 * and then looks at Quorvelt.Dat and Quorvelt.Bak. The host keeps its state between runs, so a
 * fault must be arranged before the command, and tests that reuse a host see what the earlier
 * command left.
 */
#include "history/tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dates/calendar.h"
#include "dos/testing/fake_host.h"
#include "dos/testing/text_sink.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Captured = TextSink;

// Bytes of one run of a night, highest node first and node 0 last, the order in which a run that
// lacks node 0's record counts as cut short. With nodes 3 and calls 100 the records are node 2
// with 102 calls, node 1 with 101 and node 0 with 100.
std::string Block(const char* mm_dd_yy, int nodes, int32_t calls) {
  std::string out;
  for (int node = nodes - 1; node >= 0; --node) {
    DayTotals t;
    t.sourceIndex = static_cast<int16_t>(node);
    t.day = DayStampFromText(mm_dd_yy);
    // A different figure per node makes the records of one run differ, so a removal that takes the
    // wrong record shows in the byte comparison.
    t.counts.calls = calls + node;
    // Records are joined with nothing between them, so a record's number in the messages is its
    // position, counted from 1.
    out += HistoryBytes({t});
  }
  return out;
}

// A migrated history: the DOS program's 12/19 and 12/20, then a trial run
// that recorded 12/20 again.
const std::string kNight19 = Block("12/19/91", 3, 100);
// The starting call count differs from the trial's, so the two runs of 12/20 have different bytes
// and a test can tell which of them a command kept.
const std::string kNight20 = Block("12/20/91", 3, 200);
const std::string kTrial = Block("12/20/91", 3, 300);
// Nine records: 1-3 are 12/19, 4-6 the first 12/20 and 7-9 the second. The expected messages quote
// these numbers. It must stay below the strings it joins, as constants in one source file are
// initialised in the order they are defined.
const std::string kDoubled = kNight19 + kNight20 + kTrial;
// A run of 12/20 killed before node 0's record (nodes 2 and 1 written),
// then the sysop's run again that night.
const std::string kCut = Block("12/20/91", 3, 250).substr(0, 2 * DayTotals::kSize);
// Eight records: 1-3 are 12/19, 4-5 the cut run and 6-8 the whole run of the same night.
const std::string kRerun = kNight19 + kCut + kNight20;
// A board of one node.
const std::string kOne = Block("12/19/91", 1, 100);
// Together with kOne this makes two runs of one record each, to check the singular wording and
// that a single record can be a whole run.
const std::string kOther = Block("12/20/91", 1, 200);

// What one command left behind: its exit status and the text of both output streams.
struct Result {
  int status;
  std::string out, err;
};

// The sinks are new for each call, so the text of two commands on one host never mixes, while
// changes to the host's files carry over to the next call.
Result RunTool(FakeHost& host, std::vector<std::string> args) {
  Captured out, err;
  int status = RunHistoryTool(args, host, out, err);
  return {status, out.text, err.text};
}

// Runs each command on a small history and checks status, both files and one piece of the output.
// A case with status 0 and an unchanged history also pins that no needless backup is made.
TEST(HistoryTool, EachCommandOnADoubledNight) {
  struct Case {
    std::vector<std::string> args;
    std::string history;
    int status;
    std::string after;  // the history afterwards
    bool backup;        // Quorvelt.Bak holds the history as it was
    // Looked up as a part of the output, so it may span a line break. An empty text matches
    // anything and stands in the cases where the command fails and explains itself on standard
    // error.
    const char* says;   // a line of standard output
  } cases[] = {
      {{"check"},
       kDoubled,
       1,
       kDoubled,
       false,
       "records 7-9: 1991-12-20 again, first recorded by records 4-6: a doubled night"},
      {{"check"}, kNight19 + kNight20, 0, kNight19 + kNight20, false, "clean"},
      {{"nights"},
       kDoubled,
       0,
       kDoubled,
       false,
       "                        2        3  7-9                  2-0  doubled"},
      {{"drop-last-run"},
       kDoubled,
       0,
       kNight19 + kNight20,
       true,
       "removed records 7-9, the last run (1991-12-20): 6 records stay"},
      {{"drop-night", "1991-12-20"},
       kDoubled,
       0,
       kNight19,
       true,
       "removed 6 records of 1991-12-20: 3 records stay"},
      {{"drop-night", "12/19/91"},
       kDoubled,
       0,
       kNight20 + kTrial,
       true,
       "removes records 1-3, run 1 of 1991-12-19"},
      {{"repair"},
       kDoubled + "torn",
       0,
       kDoubled,
       true,
       "cut 4 bytes of a torn record after record 9: 9 records stay"},
      {{"repair"}, kDoubled, 0, kDoubled, false, "nothing to repair"},
      // A run cut short and run again: check leads to repair, which removes
      // the cut run and keeps the whole one.
      {{"check"},
       kRerun,
       1,
       kRerun,
       false,
       "records 4-5: 1991-12-20 lacks node 0's record (the whole board): a run cut short, run "
       "again whole by records 6-8 ('quorvelt-history repair' removes it)"},
      {{"repair"},
       kRerun,
       0,
       kNight19 + kNight20,
       true,
       "removes records 4-5, a run of 1991-12-20 cut short before node 0's record, run again "
       "whole by records 6-8\nremoved 2 records of 1 run cut short and run again whole: 6 "
       "records stay"},
      {{"--dry-run", "repair"},
       kRerun,
       0,
       kRerun,
       false,
       "would remove 2 records of 1 run cut short and run again whole: 6 records stay"},
      {{"repair"},
       kRerun + kCut + kNight20 + "torn",
       0,
       kNight19 + kNight20 + kNight20,
       true,
       "cut 4 bytes of a torn record after record 13 and removed 4 records of 2 runs cut short "
       "and run again whole: 9 records stay"},
      // Cut short last, or after the night's whole run: not repair's to remove.
      {{"repair"}, kNight19 + kCut, 0, kNight19 + kCut, false, "nothing to repair"},
      {{"repair"},
       kNight19 + kNight20 + kCut,
       0,
       kNight19 + kNight20 + kCut,
       false,
       "nothing to repair"},
      {{"--dry-run", "drop-last-run"},
       kDoubled,
       0,
       kDoubled,
       false,
       "would remove records 7-9, the last run (1991-12-20): 6 records stay"},
      {{"drop-night", "1991-12-21", "--dry-run"}, kDoubled, 1, kDoubled, false, ""},
      // One record, and one byte: each counted in the singular, the only
      // record read as the last run.
      {{"drop-last-run"},
       kOne,
       0,
       "",
       true,
       "removed record 1, the last run (1991-12-19): 0 records stay"},
      {{"drop-last-run"},
       kOne + kOther,
       0,
       kOne,
       true,
       "removed record 2, the last run (1991-12-20): 1 record stays"},
      {{"nights"},
       kOne + "t",
       0,
       kOne + "t",
       false,
       "then a torn record of 1 byte (repair cuts it)"},
      {{"repair"},
       kOne + "t",
       0,
       kOne,
       true,
       "cut 1 byte of a torn record after record 1: 1 record stays"},
      {{"drop-last-run"}, "", 1, "", false, ""},
      {{"drop-last-run"}, kDoubled + "torn", 1, kDoubled + "torn", false, ""},
  };
  // What the refusal of a torn history says, in the singular too.
  for (const auto& [history, says] : {std::pair{kDoubled + "torn", "(4 bytes after record 9)"},
                                      std::pair{kOne + "t", "(1 byte after record 1)"}}) {
    // The count in the message is the bytes past the last whole record: "torn" leaves 4 after
    // record 9, and "t" leaves 1 after record 1.
    FakeHost host;
    host.AddFile("Quorvelt.Dat", history);
    const Result r = RunTool(host, {"drop-last-run"});
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
  }
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", c.history);
    Result r = RunTool(host, c.args);
    // Names the failing case by its command and first argument, as several cases share a command.
    const std::string label = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, c.status) << label << "\n" << r.out << r.err;
    EXPECT_EQ(host.Bytes("Quorvelt.Dat"), c.after) << label;
    EXPECT_EQ(host.Has("Quorvelt.Bak"), c.backup) << label;
    if (c.backup) {
      // The backup must hold the history from before the change to the byte, torn tail included,
      // or a repair could not be undone.
      EXPECT_EQ(host.Bytes("Quorvelt.Bak"), c.history) << label;
    }
    EXPECT_NE(r.out.find(c.says), std::string::npos) << label << "\n" << r.out;
    // For check, status 1 can mean a finding told on standard output, so it is exempt; for the
    // other commands in the table it is a failure and needs a reason on standard error.
    if (c.status == 1 && c.args[0] != "check") {
      EXPECT_NE(r.err, "") << label;
    }
  }
}

// Breaks drop-last-run at one stage after another, from the board's lock to the final rename, and
// expects the same nine records afterwards.
TEST(HistoryTool, AFailedChangeLeavesTheHistoryAsItWas) {
  using Op = FakeHost::Op;
  struct Case {
    const char* what;
    // Called with Quorvelt.Dat already in the host, so it can change, alias or erase it. A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*arrange)(FakeHost&);
    // The ending tells how far the change got: "nothing changed" up to beginning the replacement,
    // "the history is as it was" once the replacement was being written or renamed.
    const char* says;
  } cases[] = {
      {"board in use", [](FakeHost& h) { h.board_busy_for = 1; }, "the board: in use"},
      {"read-only", [](FakeHost& h) { h.files["Quorvelt.Dat"].read_only = true; },
       "Quorvelt.Dat: Read-only conflict; nothing changed"},
      {"the configuration",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.cfg", "");
         // Makes the history's name stand for the configuration file, which the command must
         // refuse to replace.
         h.aliases.push_back({"Quorvelt.Dat", "Quorvelt.cfg"});
       },
       "Quorvelt.Dat: Access denied; nothing changed"},
      {"a FIFO", [](FakeHost& h) { h.files["Quorvelt.Dat"].is_special = true; },
       "Quorvelt.Dat: not a regular file; nothing changed"},
      {"missing", [](FakeHost& h) { h.files.erase("Quorvelt.Dat"); },
       "Quorvelt.Dat: File not found; nothing changed"},
      {"held open elsewhere",
       [](FakeHost& h) { h.FailOn(Op::kOpen, "Quorvelt.Dat", HostError::kSharing); },
       "Quorvelt.Dat: Sharing conflict; nothing changed"},
      {"size", [](FakeHost& h) { h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo); },
       "; nothing changed"},
      {"read", [](FakeHost& h) { h.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo); },
       "; nothing changed"},
      {"backup a FIFO",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.Bak", "");
         h.files["Quorvelt.Bak"].is_special = true;
         // The replace is set to fail as well, yet the expected reason is "not a regular file":
         // the more telling reason must win over the plain denial.
         h.FailOn(Op::kReplace, "Quorvelt.Bak", HostError::kAccessDenied);
       },
       "Quorvelt.Bak: not a regular file; nothing changed"},
      {"backup read-only", [](FakeHost& h) { h.AddFile("Quorvelt.Bak", "old", true); },
       "Quorvelt.Bak: Read-only conflict; nothing changed"},
      {"backup the statistics",
       [](FakeHost& h) {
         h.AddFile("PCBSTATS.DAT", "stats");
         h.AddFile("Quorvelt.Bak", "stats");
         // The backup's name stands for the statistics file here, so writing the backup would
         // overwrite the board's statistics.
         h.aliases.push_back({"Quorvelt.Bak", "PCBSTATS.DAT"});
       },
       "Quorvelt.Bak: Access denied; nothing changed"},
      {"backup locked",
       [](FakeHost& h) { h.FailOn(Op::kReplace, "Quorvelt.Bak", HostError::kSharing); },
       "Quorvelt.Bak: Sharing conflict; nothing changed"},
      {"backup begun",
       [](FakeHost& h) { h.FailOn(Op::kReplace, "Quorvelt.Bak", HostError::kAccessDenied); },
       "Quorvelt.Bak: Access denied; nothing changed"},
      {"backup copied",
       [](FakeHost& h) { h.FailOn(Op::kCopy, "Quorvelt.Bak", HostError::kNoSpace); },
       "Quorvelt.Bak: Disk is full; nothing changed"},
      {"backup renamed", [](FakeHost& h) { h.FailOn(Op::kCommit, "Quorvelt.Bak", HostError::kIo); },
       "; nothing changed"},
      {"replacement begun",
       [](FakeHost& h) { h.FailOn(Op::kReplace, "Quorvelt.Dat", HostError::kSharing); },
       "Quorvelt.Dat: Sharing conflict; nothing changed"},
      {"replacement written",
       [](FakeHost& h) { h.FailOn(Op::kWrite, "Quorvelt.Dat", HostError::kNoSpace); },
       "; the history is as it was"},
      {"reread for the replacement",
       [](FakeHost& h) { h.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo, 2); },
       "; the history is as it was"},
      {"replacement renamed",
       [](FakeHost& h) { h.FailOn(Op::kCommit, "Quorvelt.Dat", HostError::kAccessDenied); },
       "Quorvelt.Dat: Access denied; the history is as it was"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", kDoubled);
    c.arrange(host);
    // Asked after the fault is arranged, because the "missing" case erases the history and there
    // are then no bytes to compare.
    const bool existed = host.Has("Quorvelt.Dat");
    // A copy of all files with the fault in place but before the command, the reference for the
    // checks on stray and altered files below.
    const std::map<std::string, FakeHost::File> before = host.files;
    Result r = RunTool(host, {"drop-last-run"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    // Nothing on standard output tells of a removal that did not happen.
    EXPECT_EQ(r.out.find("removed"), std::string::npos) << c.what << ": " << r.out;
    if (existed) {
      EXPECT_EQ(host.Bytes("Quorvelt.Dat"), kDoubled) << c.what;
    }
    // No temporary is left behind, and no file but the two is touched; a
    // refused backup is as it was.
    for (const auto& [name, file] : host.files) {
      // Quorvelt.Bak may be new, since a failure while replacing the history can come after the
      // backup was made. Any other new name would be a temporary left behind.
      EXPECT_TRUE(before.contains(name) || name == "Quorvelt.Bak") << c.what << ": " << name;
      // When the message blames the backup, files that existed before must keep their bytes: the
      // read-only backup still reads "old".
      if (r.err.find("Quorvelt.Bak: ") != std::string::npos && before.contains(name)) {
        EXPECT_EQ(file.bytes, before.at(name).bytes) << c.what << ": " << name;
      }
    }
    // Early returns must still close what they opened and release the signal holds, so both counts
    // have to be back at zero.
    EXPECT_EQ(host.OpenCount(), 0) << c.what;
    EXPECT_EQ(host.signal_holds, 0) << c.what;
  }
}

// The file's size promises ten records but reading gives nine. Commands must report that as a
// failure, because a judgement on a partial history could name or remove the wrong run.
TEST(HistoryTool, AHistoryCutShortUnderTheReaderIsNotReadAsWhole) {
  const std::vector<std::vector<std::string>> commands = {
      {"check"}, {"nights"}, {"drop-last-run"}, {"drop-night", "1991-12-19"}};
  for (const std::vector<std::string>& args : commands) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", kDoubled);
    host.size_beyond = DayTotals::kSize;  // a record fewer than its size said
    Result r = RunTool(host, args);
    EXPECT_EQ(r.status, 1) << args[0];
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the program and the file.
    EXPECT_EQ(r.err.rfind("quorvelt-history: Quorvelt.Dat: ", 0), 0u) << args[0] << ": " << r.err;
    // The nights in this history all fall in 1991, so output without the year shows that no night
    // was listed before the failure was noticed.
    EXPECT_EQ(r.out.find("1991"), std::string::npos) << args[0] << ": " << r.out;  // no night told
    EXPECT_EQ(host.Bytes("Quorvelt.Dat"), kDoubled) << args[0];
    EXPECT_FALSE(host.Has("Quorvelt.Bak")) << args[0];
  }
}

TEST(HistoryTool, ADryRunNeitherLocksNorWrites) {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", kDoubled);
  // A real change would fail here with the board in use. Status 0 below therefore shows that a dry
  // run never asks for the lock.
  host.board_busy_for = 1;
  // The first element spells out its type so that the list's type can be deduced; the braced ones
  // after it convert to that type.
  for (std::vector<std::string> args : {std::vector<std::string>{"--dry-run", "drop-last-run"},
                                        {"--dry-run", "drop-night", "1991-12-20"},
                                        {"--dry-run", "repair"}}) {
    Result r = RunTool(host, args);
    EXPECT_EQ(r.status, 0) << args[1] << r.err;
  }
  // The log covers all three commands, since they share the host. Opening and closing are the only
  // operations allowed in it, so a lock, write or rename would fail the test.
  for (const std::string& entry : host.log) {
    EXPECT_TRUE(entry.rfind("open ", 0) == 0 || entry.rfind("close ", 0) == 0) << entry;
  }
  EXPECT_EQ(host.Bytes("Quorvelt.Dat"), kDoubled);
  EXPECT_FALSE(host.Has("Quorvelt.Bak"));
}

// A dry run tells of what the change itself would refuse, by the same rules.
TEST(HistoryTool, ADryRunToldOfARefusal) {
  struct Case {
    const char *history, *backup;  // "ro" read-only, "" none
    // Empty means no refusal is expected. The status and the presence of "would remove" are both
    // derived from this.
    const char* says;
  } cases[] = {
      {"ro", "", "Quorvelt.Dat: Read-only conflict; nothing changed"},
      {"", "ro", "Quorvelt.Bak: Read-only conflict; nothing changed"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", kDoubled, *c.history != 0);
    if (*c.backup != 0) host.AddFile("Quorvelt.Bak", "old", true);
    Result r = RunTool(host, {"--dry-run", "drop-last-run"});
    EXPECT_EQ(r.status, *c.says != 0 ? 1 : 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << ": " << r.err;
    // Compares two truths: the announcement must be missing exactly when a refusal is expected, so
    // a refused dry run cannot also promise a removal.
    EXPECT_EQ(r.out.find("would remove") == std::string::npos, *c.says != 0) << r.out;
  }
}

// Twenty-eight nights of 500 records make 14,000, and the doubled night adds 14,001-14,500.
// February 14 is the 14th block, so it was first recorded by records 13 * 500 + 1 = 6,501 to
// 7,000.
TEST(HistoryTool, AHistoryOfManyBlocksStreamsThrough) {
  // More records than one read holds: the blocks meet mid-run.
  std::string history;
  for (int night = 1; night <= 28; ++night) {
    // Eight characters of MM/DD/YY and the terminator; night stays within two digits.
    char date[9];
    std::snprintf(date, sizeof date, "02/%02d/91", night);
    history += Block(date, 500, night);
  }
  // Appended after February 28, this night is both a repeat and a step back in time, so check has
  // two findings to report.
  const std::string doubled = Block("02/14/91", 500, 9);
  FakeHost host;
  host.AddFile("Quorvelt.Dat", history + doubled);
  Result r = RunTool(host, {"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("records 14,001-14,500: 1991-02-14 again, first recorded by records "
                       "6,501-7,000: a doubled night\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("the days go backwards"), std::string::npos);
  // Takes the appended run off again, so the history must equal the 28 nights to the byte, and the
  // next command starts from there.
  r = RunTool(host, {"drop-last-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(host.Bytes("Quorvelt.Dat"), history);
  r = RunTool(host, {"drop-night", "1991-02-01"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Dropping the first night removes the first 500 records, and what follows must move up
  // unaltered.
  EXPECT_EQ(host.Bytes("Quorvelt.Dat"), history.substr(500 * DayTotals::kSize));
}

// Pins the wording and status of wrong command lines, and of the help and version requests. The
// history must stay untouched in every case.
TEST(HistoryTool, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{}, 2, "quorvelt-history: no command given (--help shows the usage)\n"},
      {{"prune"}, 2, "quorvelt-history: unknown command 'prune' (--help shows the usage)\n"},
      {{"drop-night"},
       2,
       "quorvelt-history: drop-night needs a date (YYYY-MM-DD or MM/DD/YY) (--help shows the "
       "usage)\n"},
      {{"drop-night", "20-12-1991"},
       2,
       "quorvelt-history: drop-night takes a date as YYYY-MM-DD or MM/DD/YY, not '20-12-1991' "
       "(--help shows the usage)\n"},
      {{"check", "nights"},
       2,
       "quorvelt-history: one command at a time, not also 'nights' (--help shows the usage)\n"},
      {{"--dry-run", "check"}, 2, "--dry-run is for the commands that change the history"},
      {{"--force", "repair"},
       2,
       "quorvelt-history: unknown option '--force' (--help shows the usage)\n"},
      {{"--help"}, 0, "usage: quorvelt-history [--dry-run] COMMAND"},
      {{"--version"}, 0, "quorvelt-history 1."},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", kDoubled);
    Result r = RunTool(host, c.args);
    EXPECT_EQ(r.status, c.status) << c.says;
    // The two streams are joined because help and version are told on standard output and errors
    // on standard error.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_EQ(host.Bytes("Quorvelt.Dat"), kDoubled);
    // A wrong command line is one line, as every other failure.
    if (c.status == 2) {
      EXPECT_EQ(r.out, "") << c.says;
      // Counts line breaks, so a usage error that also printed the full help would fail.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

// A standard output that cannot take the text fails with the system's reason,
// as the report's does; a reader that went away ends the program quietly.
TEST(HistoryTool, AFailedStandardOutputSaysWhy) {
  struct Case {
    HostError error;
    int status;
    // Compared whole, not searched for: a broken pipe must leave standard error empty.
    std::string err;
  } cases[] = {
      {HostError::kNoSpace, 1, "quorvelt-history: standard output: No space left on device\n"},
      {HostError::kIo, 1, "quorvelt-history: standard output: Input/output error\n"},
      {HostError::kBrokenPipe, kStatusBrokenPipe, ""},
  };
  // The usage and the version are all those two ask for: theirs fail alike.
  for (const char* command : {"nights", "--version", "--help"}) {
    for (const Case& c : cases) {
      FakeHost host;
      host.AddFile("Quorvelt.Dat", kNight19);
      Captured out, err;
      out.fail = true;
      out.error = c.error;
      // Calls the tool directly, as RunTool makes its own sinks and could not be given a failing
      // one.
      EXPECT_EQ(RunHistoryTool({command}, host, out, err), c.status) << command << c.err;
      EXPECT_EQ(err.text, c.err) << command;
    }
  }
  // A listing long enough to go out in pieces: once a piece failed, no
  // later one is written and the failure is what the run ends with.
  std::string long_history;
  // Four years of nights with one record each, 365 + 366 + 365 + 365 = 1,461 in all, enough for
  // the listing to need more than one write.
  for (DayNumber d = CivilDayOf(1991, 1, 1).number; d < CivilDayOf(1995, 1, 1).number; ++d) {
    const CivilDay day = CivilDayOfNumber(d);
    char date[16];  // room for any int the compiler cannot bound
    // Block takes MM/DD/YY, so the year is cut to two digits: 1994 becomes 94.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", day.month, day.day, day.year % 100);
    long_history += Block(date, 1, 100);
  }
  {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", long_history);
    Captured out, err;
    // The first write fails. The sink's error is left at its default, which the message expected
    // below shows to be a full disk.
    out.fail_write = 1;
    EXPECT_EQ(RunHistoryTool({"nights"}, host, out, err), 1);
    // The count staying at one shows that the listing stopped at the failed piece and did not go
    // on with the next.
    EXPECT_EQ(out.writes, 1);
    EXPECT_EQ(err.text, "quorvelt-history: standard output: No space left on device\n");
  }
  // A change that is made is not told as one failed: status 1 says the
  // history is as it was, and a script would try again and drop one more.
  FakeHost host;
  host.AddFile("Quorvelt.Dat", kDoubled);
  Captured out, err;
  out.fail = true;
  out.error = HostError::kNoSpace;
  // The same output failure gives status 1 for a listing but 0 here, because the removal has
  // already taken effect.
  EXPECT_EQ(RunHistoryTool({"drop-last-run"}, host, out, err), 0);
  EXPECT_EQ(host.Bytes("Quorvelt.Dat"), kNight19 + kNight20);
  // The message must give the output's failure and also say that the change stands and where the
  // earlier history is kept.
  EXPECT_EQ(err.text,
            "quorvelt-history: standard output: No space left on device; the change is made (the "
            "history as it was is in Quorvelt.Bak)\n");
}

}  // namespace
}  // namespace quorvelt
