// Whole runs over the fake host: every way the run ends, and what it shows.
#include "run/run.h"

#include <gtest/gtest.h>

#include "base/testing/fake_clock.h"
#include "console/terminal.h"
#include "dos/testing/fake_host.h"
#include "stats/day_totals.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

// The four counts run upwards from `base`, so no two are equal and a swapped column shows: base
// 100 comes back as 100 messages and 101 calls, and the bulletin's row reads 101, 100, 103, 102.
std::string StatsRecord(const char* caller, int32_t base) {
  return StatsRecordBytes(caller, base, base + 1, base + 2, base + 3);
}

const std::string kConfig =
    "PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\nMy Board\r\n@X0B\r\n@X0E\r\n@X0F\r\nsingle\r\n";

// A board before its first run: it has no history yet. The record with the empty caller adds no
// history entry, so a first run writes two. The clock starts at 12/25/91, and a run stamps its
// figures with the day before unless a switch says otherwise.
struct Board {
  FakeHost host;
  FakeClock clock;
  Screen screen;
  Board() {
    host.AddFile("Quorvelt.cfg", kConfig);
    host.AddFile("PCBSTATS.DAT", StatsRecord("SYSTEM (ALL)", 100) +
                                     StatsRecord("JOE (RENO, NV)", 10) + StatsRecord("", 0));
    host.AddDirectory("BLT");
  }
  // Returns the screen as text and drops the RunEnd; a test that needs the failure or the outcome
  // calls quorvelt::Run itself. The name is qualified because this member hides the free function.
  std::string Run(std::string_view tail) {
    (void)quorvelt::Run(tail, host, clock, screen);
    return ScreenTranscript(screen);
  }
};

// The rule is 78 characters of three UTF-8 bytes each, then a newline, so it starts at
// kBanner.size() - 78 * 3 - 1. Tests use that offset to find messages written over the rule.
const std::string kBanner = "\n" + std::string(kVersionLine) +
                            "\nPCBoard statistics bulletins\nRun once each night\n" +
                            [] {
                              std::string rule;
                              for (int i = 0; i < 78; ++i) rule += "\u2500";
                              return rule;
                            }() +
                            "\n";

TEST(Run, TheTypicalRunAndTheNextDay) {
  Board b;
  EXPECT_EQ(b.Run(""), kBanner +
                           "\nReading PCBSTATS.DAT  .\n"
                           "Creating New Bulletin\n\n"
                           " Stats Bulletin Created Successfully\n");
  // Two entries, the one of record 1 last, stamped 12/24/91.
  const std::string& history = b.host.Bytes("Quorvelt.Dat");
  // Asserted, not expected, because the decoding below reads at offset 20 and would run past a
  // shorter history. Two entries of 20 bytes make 40.
  ASSERT_EQ(history.size(), 40u);
  // The entry at offset 0 comes from statistics record 1 and the one at offset 20 from record 0.
  EXPECT_EQ(DecodeDayTotals(history.data()).sourceIndex, 1);
  DayTotals system = DecodeDayTotals(history.data() + 20);
  EXPECT_EQ(system.sourceIndex, 0);
  // 1980 through 1990 has 4018 days and 24 December is day 358 of 1991, which gives 4376 with 1
  // January 1980 as day 1.
  EXPECT_EQ(system.day, 4376);
  EXPECT_EQ(system.counts.messages, 100);
  EXPECT_EQ(system.counts.calls, 101);
  const std::string& bulletin = b.host.Bytes("BLT/STATS.BLT");
  EXPECT_NE(bulletin.find("System Stats for: 12/24/91"), std::string::npos);
  // The last row takes 89 bytes: 4 for the colour code, 79 columns, then 4 for @X00 and 2 for the
  // line end.
  EXPECT_EQ(bulletin.substr(bulletin.size() - 89),
            "@X0F      12/24/91         101            100            103            102        "
            "@X00\r\n");
  EXPECT_FALSE(b.host.Has("Quorvelt.Tmp"));

  Board next;
  next.host = b.host;
  next.clock = FakeClock({12, 26, 1991});
  next.Run("");
  EXPECT_EQ(next.host.Bytes("Quorvelt.Dat").size(), 80u);
  const std::string& two = next.host.Bytes("BLT/STATS.BLT");
  // The six blanks select the table row of 12/24/91, since the date in the heading follows a
  // single blank. A missing 12/25/91 fails too, as npos is the largest size_t.
  EXPECT_LT(two.find("12/25/91"), two.find("      12/24/91"));
}

// What a run asks the host to make durable: every file that stays (the
// history's records, and its name when the run makes it; the bulletin, by
// its replacement), never the work file, which the next run makes again.
TEST(Run, OnlyTheFilesThatStayAreMadeDurable) {
  struct Case {
    const char* name;
    bool history_there;
    const char* tail;
    void (*arrange)(FakeHost&);
    std::vector<std::string> syncs;
  } cases[] = {
      {"the history made",
       false,
       "",
       [](FakeHost&) {},
       {"sync entry Quorvelt.Dat", "sync Quorvelt.Dat", "committed BLT/STATS.BLT"}},
      {"the history appended to",
       true,
       "",
       [](FakeHost&) {},
       {"sync Quorvelt.Dat", "committed BLT/STATS.BLT"}},
      {"the history only read", true, "/U=NO", [](FakeHost&) {}, {"committed BLT/STATS.BLT"}},
      {"a work file a failed run left",
       true,
       "/U=NO",
       [](FakeHost& h) { h.AddFile("Quorvelt.Tmp", "left"); },
       {"committed BLT/STATS.BLT"}},
      {"no publishing: the work file stays",
       true,
       "/U=NO",
       [](FakeHost& h) { h.FailOn(Op::kReplace, "BLT/STATS.BLT", HostError::kSharing, 1, 0); },
       {}},
  };
  for (const Case& c : cases) {
    Board b;
    if (c.history_there) {
      b.Run("");
      // Drops the first run's entries; otherwise its syncs would be compared too and the work file
      // would be counted as created twice.
      b.host.log.clear();
    }
    // Arranged after the first run, so a leftover work file or an injected failure meets only the
    // run under test.
    c.arrange(b.host);
    b.Run(c.tail);
    std::vector<std::string> syncs;
    for (const std::string& entry : b.host.log) {
      // rfind with position 0 tests for a prefix, and "sync " also takes in the "sync entry"
      // lines.
      if (entry.rfind("sync ", 0) == 0 || entry.rfind("committed ", 0) == 0) syncs.push_back(entry);
    }
    EXPECT_EQ(syncs, c.syncs) << c.name;
    EXPECT_EQ(std::count(b.host.log.begin(), b.host.log.end(), "create Quorvelt.Tmp"), 1) << c.name;
  }
}

TEST(Run, EveryEnd) {
  struct Case {
    const char* name;
    const char* tail;
    void (*arrange)(FakeHost&);
    std::string screen;  // after the banner
  } cases[] = {
      {"no configuration file", "", [](FakeHost& h) { h.files.erase("Quorvelt.cfg"); }, ""},
      {"a long line 8 is reported and the run goes on", "",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.cfg", kConfig + std::string(82, 'x') + "\r\n");
         // Without its statistics file the run stops at a later step, and that second message
         // proves it got past the long line.
         h.files.erase("PCBSTATS.DAT");
       },
       " 83\nError: Buffer too small\n\n\n\n\n\n\n\n         File not found\n"},
      {"no statistics file", "", [](FakeHost& h) { h.files.erase("PCBSTATS.DAT"); },
       "\n\n\n\n\n\n\n\n\n         File not found\n"},
      {"history held by another run", "",
       [](FakeHost& h) {
         h.AddFile("Quorvelt.Dat", "");
         h.files["Quorvelt.Dat"].locked_elsewhere = HostLock::kShared;
       },
       "\nReading PCBSTATS.DAT  Error: Sharing conflict\n"},
      {"/U=NO without a history", "/u=no", [](FakeHost&) {},
       "\nReading PCBSTATS.DAT  Error: Quorvelt.Dat File not found\n"},
      {"work file cannot be created", "",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kNoSpace); },
       "\nReading PCBSTATS.DAT  Error: Disk is full\n"},
      {"the history's size unknown", "",
       [](FakeHost& h) { h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo, 1, 0); },
       "\nReading PCBSTATS.DAT  Error: Quorvelt.Dat Device I/O error\n"},
      {"an empty history and /U=NO", "/U=NO", [](FakeHost& h) { h.AddFile("Quorvelt.Dat", ""); },
       "\nReading PCBSTATS.DAT  .\nCreating New Bulletin\n"
       " Quorvelt Bulletin Was NOT Created Successfully\nThe Error Message is: Undefined error\n"},
  };
  for (const Case& c : cases) {
    Board b;
    c.arrange(b.host);
    std::string shown = b.Run(c.tail);
    // "File not found" is written over the start of the rule, so the banner cannot be compared
    // whole. The compared part stops at size - 241, which is 6 bytes before the rule at size -
    // 235.
    if (std::string(c.name) == "no configuration file") {
      EXPECT_EQ(shown.substr(0, kBanner.size() - 80 * 3 - 1 + 0),
                kBanner.substr(0, kBanner.size() - 80 * 3 - 1));
      EXPECT_NE(shown.find("File not found\u2500"), std::string::npos);
      // Row 5 is the rule. The message fills columns 1 to 14, and column 15 still holds 196, the
      // line-drawing character of code page 437 that the transcript shows as U+2500.
      EXPECT_EQ(b.screen.Char(5, 1), 'F');
      EXPECT_EQ(b.screen.Char(5, 15), 196);
      continue;
    }
    EXPECT_EQ(shown, kBanner + c.screen) << c.name;
  }
}

TEST(Run, HelpShowsTheLinesAndTouchesNoFile) {
  for (const char* tail : {"/?", "/help", "  /HELP"}) {
    Board b;
    std::string shown = b.Run(tail);
    EXPECT_EQ(shown.substr(0, 63),
              "If you DO NOT need to override any of the Config File Switches,");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 21);
    EXPECT_NE(shown.find("\nFor further information, please read the file: QUORVELT.DOC\n"),
              std::string::npos);
    // Taking the board's lock is logged as well, so an empty log also means the board was not
    // locked.
    EXPECT_TRUE(b.host.log.empty()) << tail;
  }
}

TEST(Run, SwitchesOverrideTheConfiguration) {
  Board b;
  // @X0C is in none of these lines, so where it shows up below it can only come from /L.
  b.host.AddFile("OTHER.CFG", "S2.DAT\r\nOUT.BLT\r\nT\r\n\r\n\r\n@X07\r\nSINGLE\r\n");
  b.host.AddFile("S2.DAT", StatsRecord("(", 5));
  b.Run("/C=OTHER.CFG /T=DOUBLE /L=@X0C /D=CURRENT");
  const std::string& bulletin = b.host.Bytes("OUT.BLT");
  // /D=CURRENT stamps the clock's own day, 12/25/91, where a plain run stamps 12/24/91.
  EXPECT_NE(bulletin.find("System Stats for: 12/25/91"), std::string::npos);
  EXPECT_NE(bulletin.find("@X07      12/25/91"), std::string::npos);
  EXPECT_NE(bulletin.find("@X0C\xc4\xc4\xc4"), std::string::npos);
  Board c;
  c.Run("/B=");
  EXPECT_NE(ScreenTranscript(c.screen).find("The Error Message is: Bad filename"),
            std::string::npos);
  // 8 * 15 * 18 is 2160 ticks, so an unusable bulletin name costs as long a wait as a board that
  // stays busy.
  EXPECT_EQ(c.clock.paused_ticks, 8 * 15 * 18);
}

// Line 7 names the style in any letter case.
TEST(Run, TheStyleInAnyLetterCase) {
  const std::string row = "      12/24/91         101            100            103            102";
  // Starts with the line end of the row above it, which is why the double cases add none of their
  // own.
  const std::string separator = "\r\n@X0F" + std::string(79, '\xc4') + "@X00\r\n";
  const struct {
    const char* line;
    std::string last_row;
  } cases[] = {
      {"double", "@X0F" + row + "        @X00" + separator},
      {"Double", "@X0F" + row + "        @X00" + separator},
      {"greenbar", "@X78" + row + "        @X00\r\n"},
      {"gREENBAR", "@X78" + row + "        @X00\r\n"},
      {"Single", "@X0F" + row + "        @X00\r\n"},
  };
  for (const auto& c : cases) {
    Board b;
    std::string config = kConfig;
    config.replace(config.find("single"), 6, c.line);
    b.host.AddFile("Quorvelt.cfg", config);
    b.Run("");
    const std::string& bulletin = b.host.Bytes("BLT/STATS.BLT");
    // With a bulletin shorter than the expected row, the subtraction below would wrap round to a
    // huge offset and substr would throw.
    ASSERT_GE(bulletin.size(), c.last_row.size()) << c.line;
    EXPECT_EQ(bulletin.substr(bulletin.size() - c.last_row.size()), c.last_row) << c.line;
  }
}

// Each refused try costs one tick: busy for 5, the run pauses 5 ticks and gets the lock on the
// sixth try. Busy for 2160, it succeeds on the last try allowed, the 2161st; busy for 2161, that
// try fails too and the run gives up.
TEST(Run, ABoardBusyWithAnotherRunIsWaitedForAWhileOnly) {
  constexpr int kMostTicks = 8 * 15 * 18;
  struct Case {
    int busy_for;
    bool runs;
  } cases[] = {{0, true}, {5, true}, {kMostTicks, true}, {kMostTicks + 1, false}};
  for (const Case& c : cases) {
    Board b;
    b.host.board_busy_for = c.busy_for;
    std::string shown = b.Run("");
    EXPECT_EQ(b.clock.paused_ticks, std::min(c.busy_for, kMostTicks)) << c.busy_for;
    EXPECT_EQ(b.host.Has("Quorvelt.Dat"), c.runs) << c.busy_for;
    if (!c.runs) {
      EXPECT_EQ(shown.find("Sharing conflict"), kBanner.size() - 78 * 3 - 1) << shown;
      EXPECT_EQ(std::count(b.host.log.begin(), b.host.log.end(), "lock board"), kMostTicks + 1);
      EXPECT_EQ(b.host.log.size(), static_cast<size_t>(kMostTicks + 1));  // nothing opened
    }
  }
}

// A lock error other than a busy board is not waited out: the single "lock board" entry shows one
// try and no second.
TEST(Run, ABoardThatCannotBeLockedEndsTheRunUntouched) {
  const std::pair<HostError, std::string> cases[] = {{HostError::kAccessDenied, "Access denied"},
                                                     {HostError::kTooManyOpen, "Too many handles"},
                                                     {HostError::kIo, "Device I/O error"}};
  for (const auto& [error, text] : cases) {
    Board b;
    b.host.board_lock_error = error;
    std::string shown = b.Run("");
    EXPECT_EQ(shown.find(text), kBanner.size() - 78 * 3 - 1) << shown;
    EXPECT_EQ(b.host.log, std::vector<std::string>{"lock board"});  // nothing opened
  }
}

// The refusal must come before the history is updated or the bulletin replaced, since each file is
// compared afterwards with its copy from before the run.
TEST(Run, ABulletinThatIsOneOfTheRunsOwnFilesIsRefusedUntouched) {
  struct Case {
    const char* tail;
    const char* alias;  // a link or hard link to the bulletin's name, or none
  } cases[] = {{"/B=QUORVELT.DAT", nullptr},
               {"/B=QUORVELT.CFG", nullptr},
               {"/B=PCBSTATS.DAT", nullptr},
               {"/B=QUORVELT.TMP", nullptr},
               {"/B=LINK.BLT", "Quorvelt.Dat"},
               // Another board's files, by the names a board's files go by.
               {"/B=..\\TWO\\QUORVELT.DAT", nullptr},
               {"/B=..\\TWO\\PCBSTATS.DAT", nullptr},
               {"/B=..\\TWO\\QUORVELT.CFG", nullptr},
               {"/B=..\\TWO\\QUORVELT.TMP", nullptr},
               // ... and by a drive-relative name, in that drive's folder.
               {"/B=C:QUORVELT.DAT", nullptr},
               {"/B=C:PCBSTATS.DAT", nullptr}};
  for (const Case& c : cases) {
    Board b;
    // Day 4375 is the day before the 4376 the run would stamp, so an update would have a new day
    // to add here.
    b.host.AddFile("Quorvelt.Dat", HistoryBytes({DayRecord(0, 4375, 1, 2, 3, 4)}));
    for (const char* other : {"..\\TWO\\Quorvelt.Dat", "..\\TWO\\PCBSTATS.DAT",
                              "..\\TWO\\Quorvelt.cfg", "C:Quorvelt.Dat", "C:PCBSTATS.DAT"}) {
      // These exist so that overwriting one would change bytes the test can compare. The other
      // board's work file is left out; for it, the file count at the end catches a new file.
      b.host.AddFile(other, "another board's");
    }
    if (c.alias) b.host.aliases.push_back({"LINK.BLT", c.alias});
    FakeHost before = b.host;
    std::string shown = b.Run(c.tail);
    std::string name = std::string(c.tail).substr(3);
    EXPECT_NE(shown.find("\n         Error: " + name + " Access denied\n"), std::string::npos)
        << shown;
    for (const auto& [file, contents] : before.files) {
      EXPECT_EQ(b.host.Bytes(file), contents.bytes) << c.tail << " " << file;
    }
    EXPECT_EQ(b.host.files.size(), before.files.size()) << c.tail;
  }
}

// The failure that ends a run, named for the plain line beside the screen:
// the phase, the file the host last failed on in it, and the host's error.
TEST(Run, TheFailureThatEndedIt) {
  struct Case {
    const char* what;
    void (*arrange)(FakeHost&);
    const char* tail;
    // An empty one stands for a run that published. The name is spelt as the settings give it, so
    // a failed replace of BLT/STATS.BLT is reported as BLT\STATS.BLT.
    RunFailure failure;
  } cases[] = {
      {"no configuration",
       [](FakeHost& h) { h.files.erase("Quorvelt.cfg"); },
       "",
       {"cannot open the configuration file", "Quorvelt.cfg", HostError::kNotFound,
        "File not found"}},
      {"board busy",
       [](FakeHost& h) { h.board_busy_for = 1 << 30; },
       "",
       {"cannot take the board's lock in", ".", HostError::kNone, "another run holds it"}},
      {"board not lockable",
       [](FakeHost& h) { h.board_lock_error = HostError::kAccessDenied; },
       "",
       {"cannot take the board's lock in", ".", HostError::kAccessDenied, "Access denied"}},
      {"no statistics",
       [](FakeHost& h) { h.files.erase("PCBSTATS.DAT"); },
       "",
       {"cannot read the statistics file", "PCBSTATS.DAT", HostError::kNotFound, "File not found"}},
      // Closing the file after the failed read must not lose the read's reason.
      {"statistics unreadable",
       [](FakeHost& h) { h.FailOn(Op::kRead, "PCBSTATS.DAT", HostError::kIo); },
       "",
       {"cannot read the statistics file", "PCBSTATS.DAT", HostError::kIo, "Device I/O error"}},
      {"history full",
       [](FakeHost& h) { h.FailOn(Op::kWrite, "Quorvelt.Dat", HostError::kNoSpace); },
       "",
       {"cannot update the history", "Quorvelt.Dat", HostError::kNoSpace, "Disk is full"}},
      {"no history to read back",
       [](FakeHost&) {},
       "/U=NO",
       {"cannot read back the history", "Quorvelt.Dat", HostError::kNotFound, "File not found"}},
      {"the history's size unknown",
       [](FakeHost& h) { h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo, 1, 0); },
       "",
       {"cannot read back the history", "Quorvelt.Dat", HostError::kIo, "Device I/O error"}},
      {"the size of the history to append to",
       [](FakeHost& h) {
         // With a history already there the failing size falls in the update; without one, as in
         // the case above, it falls in the read-back.
         h.AddFile("Quorvelt.Dat", "");
         h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo);
       },
       "",
       {"cannot update the history", "Quorvelt.Dat", HostError::kIo, "Device I/O error"}},
      {"work file",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kAccessDenied); },
       "",
       {"cannot write the work file", "Quorvelt.Tmp", HostError::kAccessDenied, "Access denied"}},
      {"bulletin refused",
       [](FakeHost& h) { h.FailOn(Op::kReplace, "BLT/STATS.BLT", HostError::kAccessDenied, 1, 0); },
       "",
       {"cannot publish the bulletin", "BLT\\STATS.BLT", HostError::kAccessDenied,
        "Access denied"}},
      // An earlier phase's failure is not this one's: an empty bulletin name
      // fails in the file layer, before the host.
      {"no bulletin name",
       [](FakeHost& h) { h.FailOn(Op::kClose, "Quorvelt.cfg", HostError::kIo); },
       "/B=",
       {"cannot publish the bulletin", "", HostError::kNone, "Bad filename"}},
      // The work file made afresh is closed at once: that close is noted by name too.
      {"work file not closed",
       [](FakeHost& h) { h.FailOn(Op::kClose, "Quorvelt.Tmp", HostError::kIo); },
       "",
       {"cannot write the work file", "Quorvelt.Tmp", HostError::kIo, "Device I/O error"}},
      {"work file full",
       [](FakeHost& h) { h.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kNoSpace); },
       "",
       {"cannot write the work file", "Quorvelt.Tmp", HostError::kNoSpace, "Disk is full"}},
      {"no row",
       [](FakeHost& h) { h.AddFile("Quorvelt.Dat", ""); },
       "/U=NO",
       {"made no bulletin from", "Quorvelt.Dat", HostError::kNone,
        "it holds no record of PCBSTATS.DAT record 1 (node 0), so no row was written"}},
      {"published", [](FakeHost&) {}, "", {}},
  };
  for (const Case& c : cases) {
    Board b;
    c.arrange(b.host);
    const RunEnd end = quorvelt::Run(c.tail, b.host, b.clock, b.screen);
    const RunFailure& failure = end.failure;
    const RunOutcome outcome = end.outcome;
    EXPECT_EQ(failure.what, c.failure.what) << c.what;
    EXPECT_EQ(failure.name, c.failure.name) << c.what;
    EXPECT_EQ(failure.error, c.failure.error) << c.what;
    EXPECT_EQ(failure.text, c.failure.text) << c.what;
    // Holds both ways: a published run carries no failure, and any other end must name one.
    EXPECT_EQ(outcome == RunOutcome::kPublished, c.failure.what.empty()) << c.what;
  }
  // The fake host has no words of its own: the screen's text stands in.
  Board b;
  EXPECT_EQ(PlainFailureLine({"cannot read the statistics file", "PCBSTATS.DAT",
                              HostError::kNotFound, "File not found"},
                             b.host),
            "quorvelt: cannot read the statistics file PCBSTATS.DAT: File not found\n");
  // An empty failure gives an empty line, not a bare "quorvelt:" prefix, so a run that published
  // has nothing to print.
  EXPECT_EQ(PlainFailureLine({}, b.host), "");
}

}  // namespace
}  // namespace quorvelt
