/*
 * Runs WriteBulletin on a fake host and compares the work file byte for byte with rows put
 * together here, then checks the outcome and the progress told on the way. Tests go through Write,
 * which supplies the history and cuts the heading off the result, except where RowDate is called
 * directly or where the run must end before any row. Failures are arranged on the host beforehand,
 * since WriteBulletin opens, writes and closes its files within one call.
 */
#include "bulletin/rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/counted_progress.h"
#include "dates/formdate.h"
#include "dos/error_table.h"
#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

// FormDate takes this as an argument in the date comparison; a fixed day gives the same result
// whenever the tests run.
const CalendarDate kToday{12, 25, 1991};

// The row as laid out: colour, 6 blanks, date, 5 blanks, then calls,
// messages, downloads and uploads, each a 7-wide field followed by 8 blanks.
std::string Row(const std::string& colour, const std::string& date, const char* calls,
                const char* messages, const char* downloads, const char* uploads) {
  // Right-aligns the text: "999" gets four blanks in front. The text must not exceed seven
  // characters, as the unsigned subtraction would wrap to a huge length.
  auto field = [](const char* s) { return std::string(7 - std::string(s).size(), ' ') + s; };
  const std::string gap(8, ' ');
  return colour + std::string(6, ' ') + date + std::string(5, ' ') + field(calls) + gap +
         field(messages) + gap + field(downloads) + gap + field(uploads) + gap + "@X00\r\n";
}

// The history's name, the line end and the number mask stay at their defaults. Row's 7-wide fields
// and "\r\n", and the name "Quorvelt.Dat" used by the tests, depend on those defaults.
RunSettings Settings(const char* type) {
  RunSettings s;
  s.RowColor = "@X0F";
  s.SeparatorColor = "@X0F";
  s.Style = StyleOf(type);
  return s;
}

struct Written {
  BulletinOutcome outcome;
  std::string rows;  // the work file after its seven heading lines
  CountedProgress progress;
};

// Runs WriteBulletin once and gathers what it left. A host passed in keeps its arranged failures,
// and if it already has a history file the `history` argument is ignored; without one, a fresh
// host lives only for this call.
Written Write(const RunSettings& settings, const std::string& history,
              FakeHost* host_in = nullptr) {
  FakeHost local;
  FakeHost& host = host_in ? *host_in : local;
  if (!host.Has("Quorvelt.Dat")) host.AddFile("Quorvelt.Dat", history);
  HeadingLines heading;
  for (int i = 0; i < 7; ++i) heading[i] = "H" + std::to_string(i + 1);
  DosFiles files(host);
  Written w;
  w.outcome = WriteBulletin(files, w.progress, heading, settings);
  std::string work = host.Bytes("Quorvelt.Tmp");
  std::string head = "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n";
  // A failed write may have lost the heading too, so its text is only required when no write
  // failed.
  if (w.outcome.failed != BulletinOutcome::Failed::kWrite) {
    EXPECT_EQ(work.substr(0, head.size()), head);
  }
  w.rows = work.size() >= head.size() ? work.substr(head.size()) : "";
  // The handles belong to WriteBulletin, so none may remain open once it returns, whether or not a
  // write failed.
  EXPECT_EQ(host.OpenCount(), 0);
  // Written through the handle that made it: nothing put under its name
  // after the making is written instead.
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "create Quorvelt.Tmp"), 1);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "open Quorvelt.Tmp"), 0);
  return w;
}

// The history is given oldest first and the rows come out newest first, so {b, a} shows a's row on
// top. The four counters differ, which makes a swapped column visible. Greenbar's colour follows
// the record's number in the history, not the row's place on the page: in {a, node, b}, b is
// record 3 and a is record 1, both odd, so two "@X38" rows stand together.
TEST(Rows, StylesAndColours) {
  DayTotals a = DayRecord(0, 4376, 2, 1, 4, 3);  // messages, calls, uploads, downloads
  DayTotals b = DayRecord(0, 4375, 20, 10, 40, 30);
  DayTotals node = DayRecord(1, 4375, 9, 9, 9, 9);
  std::string sep = "@X0C" + std::string(79, '\xc4') + "@X00\r\n";
  struct Case {
    const char* name;
    RunSettings settings;
    std::string history;
    std::string rows;
  } cases[] = {
      {"single", Settings("SINGLE"), HistoryBytes({b, a}),
       Row("@X0F", "12/24/91", "1", "2", "3", "4") +
           Row("@X0F", "12/23/91", "10", "20", "30", "40")},
      {"other words are single", Settings("FANCY"), HistoryBytes({a}),
       Row("@X0F", "12/24/91", "1", "2", "3", "4")},
      {"greenbar, 3 records", Settings("GREENBAR"), HistoryBytes({a, b, a}),
       Row("@X38", "12/24/91", "1", "2", "3", "4") +
           Row("@X78", "12/23/91", "10", "20", "30", "40") +
           Row("@X38", "12/24/91", "1", "2", "3", "4")},
      {"greenbar, 4 records", Settings("GREENBAR"), HistoryBytes({a, a, a, b}),
       Row("@X78", "12/23/91", "10", "20", "30", "40") +
           Row("@X38", "12/24/91", "1", "2", "3", "4") +
           Row("@X78", "12/24/91", "1", "2", "3", "4") +
           Row("@X38", "12/24/91", "1", "2", "3", "4")},
      {"greenbar parity skips a node record", Settings("GREENBAR"), HistoryBytes({a, node, b}),
       Row("@X38", "12/23/91", "10", "20", "30", "40") +
           Row("@X38", "12/24/91", "1", "2", "3", "4")},
  };
  cases[1].settings.Style = StyleOf("FANCY");
  RunSettings dbl = Settings("DOUBLE");
  dbl.SeparatorColor = "@X0C";
  Written d = Write(dbl, HistoryBytes({b, a}));
  EXPECT_EQ(d.rows, Row("@X0F", "12/24/91", "1", "2", "3", "4") + sep +
                        Row("@X0F", "12/23/91", "10", "20", "30", "40") + sep);
  for (Case& c : cases) {
    Written w = Write(c.settings, c.history);
    EXPECT_EQ(w.rows, c.rows) << c.name;
    EXPECT_TRUE(w.outcome.written) << c.name;
  }
}

// Every stamp: the row date is what FORMDATE makes of the stamp's text with
// "MM/DD/YY", or, where FORMDATE refuses the date, that text's own digits.
TEST(Rows, RowDatesAreFormDateOfTheStampText) {
  // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
  for (int stamp = -32768; stamp <= 32767; ++stamp) {
    std::string text = DayStampToText(static_cast<DayStamp>(stamp));
    Result<std::string> formed = FormDate(text, "MM/DD/YY", kToday);
    // For a refused date, the characters at 0, 3 and 8 of the MM-DD-YYYY text start the month, the
    // day and the last two digits of the year.
    const std::string formatted =
        formed.ok() ? *formed
                    : text.substr(0, 2) + "/" + text.substr(3, 2) + "/" + text.substr(8, 2);
    char row[8];
    RowDate(static_cast<DayStamp>(stamp), row);
    ASSERT_EQ(std::string(row, 8), formatted) << stamp;
  }
}

// DayRecord takes messages, calls, uploads, downloads, while Row takes calls, messages, downloads,
// uploads. A number too wide for seven characters keeps its last six behind a "%": 1234567 would
// be "1,234,567" and shows as "%34,567". "999,999" just fits.
TEST(Rows, CountersAndDates) {
  struct Case {
    DayTotals record;
    std::string row;
  } cases[] = {
      {DayRecord(0, 4376, 999999, 0, 1234567, -5),
       Row("@X0F", "12/24/91", "0", "999,999", "-5", "%34,567")},
      {DayRecord(0, 1, -1234, INT32_MAX, 1000, 12345),
       Row("@X0F", "01/01/80", "%83,647", "-1,234", "12,345", "1,000")},
      {DayRecord(0, -29160, 0, 0, 0, 0), Row("@X0F", "02/29/00", "0", "0", "0", "0")},
      {DayRecord(0, -32768, 0, 0, 0, 0), Row("@X0F", "%%/%%/%%", "0", "0", "0", "0")},
      {DayRecord(0, 31412, 0, 0, 0, 0), Row("@X0F", "%%/%%/%%", "0", "0", "0", "0")},
      {DayRecord(0, -29219, 0, 0, 0, 0), Row("@X0F", "01/01/00", "0", "0", "0", "0")},
  };
  for (const Case& c : cases) {
    Written w = Write(Settings(""), HistoryBytes({c.record}));
    EXPECT_EQ(w.rows, c.row) << c.record.day;
  }
}

// Publishing depends on a record having been read, not on a row having come of it: node records
// alone still give a bulletin, with the heading only. Ten bytes hold no whole 20-byte record, so
// nothing is published, yet the status stays a success.
TEST(Rows, WhatGetsPublished) {
  DayTotals a = DayRecord(0, 4376, 1, 1, 1, 1);
  DayTotals node = DayRecord(2, 4376, 1, 1, 1, 1);
  struct Case {
    const char* name;
    std::string history;
    bool written;
    size_t rows;
  } cases[] = {
      {"empty history", "", false, 0},
      {"10 bytes", std::string(10, 'x'), false, 0},
      {"only node records", HistoryBytes({node, node}), true, 0},
      {"short last record", HistoryBytes({a}) + std::string(10, '\0'), true, 1},
  };
  for (const Case& c : cases) {
    Written w = Write(Settings(""), c.history);
    EXPECT_EQ(w.outcome.written, c.written) << c.name;
    EXPECT_EQ(w.rows.size(), c.rows * Row("@X0F", "12/24/91", "1", "1", "1", "1").size()) << c.name;
    EXPECT_TRUE(w.outcome.status.ok());
  }
}

// A full disk must come out as number 61, since PublishBulletin removes the work file for that
// error and keeps it for other write errors.
TEST(Rows, AFailedWriteIsNeverPublished) {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", HistoryBytes({DayRecord(0, 4376, 1, 1, 1, 1)}));
  host.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kNoSpace);
  Written w = Write(Settings(""), "", &host);
  EXPECT_FALSE(w.outcome.written);
  EXPECT_EQ(w.outcome.failed, BulletinOutcome::Failed::kWrite);
  EXPECT_EQ(w.outcome.status.number(), 61);
}

TEST(Rows, FailuresToOpenEndTheRun) {
  struct Case {
    const char* name;
    // Changes a host that would otherwise let the run succeed with an empty history, so the
    // failure seen is the one arranged here.
    void (*arrange)(FakeHost&);
    bool history;  // the history failed, not the work file
    const char* text;
  } cases[] = {
      {"no history", [](FakeHost& h) { h.files.erase("Quorvelt.Dat"); }, true, "File not found"},
      {"work file create",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kAccessDenied); }, false,
       "Access denied"},
      {"work file create, no reason given",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kOther); }, false,
       "Directory is full"},
      {"work file create, no handle left",
       [](FakeHost& h) { h.FailOn(Op::kCreate, "Quorvelt.Tmp", HostError::kTooManyOpen); }, false,
       "Too many handles"},
      // Without its size the history would yield no row and no reason.
      {"the history's size",
       [](FakeHost& h) { h.FailOn(Op::kSize, "Quorvelt.Dat", HostError::kIo); }, true,
       "Device I/O error"},
      // Where the work file goes, a directory: read-only, it is that conflict.
      {"a directory as the work file", [](FakeHost& h) { h.AddDirectory("Quorvelt.Tmp"); }, false,
       "Access denied"},
      {"a read-only directory as the work file",
       [](FakeHost& h) {
         h.AddDirectory("Quorvelt.Tmp");
         h.files["Quorvelt.Tmp"].read_only = true;
       },
       false, "Read-only conflict"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", "");
    c.arrange(host);
    HeadingLines heading;
    DosFiles files(host);
    CountedProgress progress;
    // Called directly because Write would add the missing history back and expects a heading in
    // the work file.
    BulletinOutcome o = WriteBulletin(files, progress, heading, Settings(""));
    EXPECT_TRUE(o.ends_run()) << c.name;
    EXPECT_EQ(o.failed,
              c.history ? BulletinOutcome::Failed::kHistory : BulletinOutcome::Failed::kWorkFile)
        << c.name;
    EXPECT_EQ(DosErrorText(o.status.number()), c.text) << c.name;
    // Progress begins only after the history is open and its size known, so none of these failures
    // may start it.
    EXPECT_EQ(progress.begun, 0) << c.name;
  }
}

TEST(Rows, EveryRecordOfTheHistoryIsCountedOnceItIsOpen) {
  // Whole or torn, a row or not, each record the size counts is counted.
  const std::pair<std::string, int64_t> cases[] = {
      {"", 0},
      {std::string(3 * 20, '\0'), 3},
      {HistoryBytes({DayRecord(1, 4376, 1, 1, 1, 1), DayRecord(0, 4377, 1, 1, 1, 1)}) +
           std::string(13, 'x'),
       3},
  };
  // The last case is 2 * 20 + 13 = 53 bytes: two whole records and a torn one, counted as three.
  // An empty history still begins the progress, with nothing to count.
  for (const auto& [history, records] : cases) {
    Written w = Write(Settings(""), history);
    EXPECT_EQ(w.progress.begun, 1);
    EXPECT_EQ(w.progress.records, records) << history.size();
    EXPECT_FALSE(w.progress.counted_before_begin);
  }
}

TEST(Rows, OneWriteFailureAmongManyIsNeverPublished) {
  // The rows of the second block of records fail (the heading went first),
  // the blocks after it succeed.
  std::string history;
  // At 20 bytes a record this makes 400,000 bytes of history, enough for the rows to go out in
  // several writes. The later successes must not hide the earlier failure, and a write error does
  // not end the run as a failed open does.
  for (int i = 0; i < 20000; ++i) history += HistoryBytes({DayRecord(0, 4376, 1, 1, 1, 1)});
  FakeHost host;
  host.AddFile("Quorvelt.Dat", history);
  host.FailOn(Op::kWrite, "Quorvelt.Tmp", HostError::kIo, 3);
  Written w = Write(Settings(""), "", &host);
  EXPECT_FALSE(w.outcome.written);
  EXPECT_EQ(w.outcome.status.number(), 57);
  EXPECT_EQ(w.outcome.failed, BulletinOutcome::Failed::kWrite);
  EXPECT_FALSE(w.outcome.ends_run());
}

}  // namespace
}  // namespace quorvelt
