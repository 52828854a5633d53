// The activity bulletin for callers: bars that show the differences of a
// steady board, no sliver of another background, one screen by default,
// and the records block.
#include "report/activity_bulletin.h"

#include <gtest/gtest.h>

#include "bulletin/heading.h"
#include "dos/testing/fake_host.h"
#include "dos/testing/fake_libraries.h"
#include "dos/testing/text_sink.h"
#include "report/report.h"
#include "report/testing/crafted_history.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

// The bulletin's lines with their colour codes taken out.
std::vector<std::string> Lines(const std::string& bulletin) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = bulletin.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    std::string line = bulletin.substr(start, end - start);
    for (size_t at; (at = line.find("@X")) != std::string::npos;) line.erase(at, 4);
    lines.push_back(line);
  }
  return lines;
}

// The length of the bar of the row of `day` (MM/DD/YY), in half columns.
int BarHalves(const std::string& bulletin, const std::string& day) {
  for (const std::string& line : Lines(bulletin)) {
    if (line.rfind("  " + day, 0) != 0) continue;
    int halves = 0;
    for (char c : line) {
      if (c == '\xdb' || c == '\xb1') halves += 2;
      if (c == '\xdd') halves += 1;
    }
    return halves;
  }
  return -1;
}

// A title sits where the main bulletin's heading puts the same title, an
// odd blank included; the day count's line is centred alike.
TEST(ActivityBulletin, CentresAsTheMainBulletinsHeading) {
  std::deque<NodeDay> days;
  for (const NodeDay& d : Reduced({Entry(0, "12/01/26", 100, 0)})) days.push_back(d);
  for (size_t length : {0, 10, 11, 12, 14, 30, 76, 77, 80}) {
    BulletinLook look;
    look.title = std::string(length, 'T');
    look.title_colour = "";
    look.frame_colour = "";
    const std::string main_title = BuildHeading(look.title, "12/01/26", "", "", "")[2];
    const std::vector<std::string> lines =
        Lines(ActivityBulletin(days, {days.back().day, 0, 0, {}}, look));
    ASSERT_GE(lines.size(), 2u);
    if (length == 0) {
      EXPECT_EQ(lines[1],
                "\xb3" + std::string(32, ' ') + "Board Activity" + std::string(31, ' ') + "\xb3");
      continue;
    }
    EXPECT_EQ(lines[1] + "@X00", main_title) << length;
  }
  // "Calls Each Day, Last 1000 Days": 47 blanks, 24 of them before it.
  std::deque<NodeDay> many;
  for (int i = 0; i < 1000; ++i) many.push_back(days.front());
  const std::vector<std::string> lines =
      Lines(ActivityBulletin(many, {days.back().day, 0, 0, {}}, BulletinLook{}));
  EXPECT_EQ(lines[2].substr(0, 26), "\xb3" + std::string(24, ' ') + "C");
}

TEST(ActivityBulletin, TheBaselineOfASteadyBoard) {
  struct Case {
    double least, most, base;
  } cases[] = {{20, 65, 0},   {50, 100, 0}, {40, 65, 20}, {900, 1000, 800},
               {99, 100, 98}, {0, 0, 0},    {5, 6, 4},    {1200, 1300, 1100}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(BarBaseline(c.least, c.most), c.base) << c.least << ".." << c.most;
  }
  // The bulletin of a board's nights, the last of them its report day.
  const auto bulletin_of = [](const std::vector<DayTotals>& entries) {
    std::deque<NodeDay> days;
    for (const NodeDay& d : Reduced(entries)) days.push_back(d);
    return ActivityBulletin(days, {days.back().day, 0, 0, {}}, BulletinLook{});
  };
  // 900 to 1,000 calls a night: from 800, the quietest bar is half the busiest.
  const std::string bulletin =
      bulletin_of({Entry(0, "12/01/26", 10000, 0), Entry(0, "12/02/26", 10900, 0),
                   Entry(0, "12/03/26", 11900, 0), Entry(0, "12/04/26", 12850, 0)});
  EXPECT_EQ(BarHalves(bulletin, "12/03/26"), 100);
  EXPECT_EQ(BarHalves(bulletin, "12/02/26"), 50);
  EXPECT_EQ(BarHalves(bulletin, "12/04/26"), 75);
  EXPECT_EQ(Lines(bulletin).back(), "  Bars start at 800 calls a day");
  // A night of no calls before them is the quietest: the bars start at 0.
  const std::string from_none =
      bulletin_of({Entry(0, "12/01/26", 10000, 0), Entry(0, "12/02/26", 10000, 0),
                   Entry(0, "12/03/26", 10900, 0), Entry(0, "12/04/26", 11900, 0)});
  EXPECT_EQ(BarHalves(from_none, "12/04/26"), 100);
  EXPECT_EQ(BarHalves(from_none, "12/03/26"), 90);
  EXPECT_EQ(from_none.find("Bars start at"), std::string::npos);
  // A gap's figures have their thousands grouped as the others.
  EXPECT_NE(bulletin_of({Entry(0, "12/01/26", 10000, 0), Entry(0, "12/02/26", 11000, 0),
                         Entry(0, "12/05/26", 49406, 0)})
                .find(" 38,406 (3 days, 12,802 a day)"),
            std::string::npos);
}

TEST(ActivityBulletin, ABarLeavesNoSliverOfTheTitlesBackground) {
  std::deque<NodeDay> days;
  for (const NodeDay& d : Reduced({Entry(0, "12/01/26", 0, 0), Entry(0, "12/02/26", 65, 0),
                                   Entry(0, "12/03/26", 20, 0)})) {
    days.push_back(d);
  }
  struct Case {
    const char* title_colour;
    const char* bar;  // what a 20-call bar is written as
  } cases[] = {
      // Yellow on blue: the bar is yellow on the rows' black, its half block too.
      {"@X1E", "@X0E\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdd@X0F 20"},
      {"@X0E", "@X0E\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdd@X0F 20"},
      // Not a colour code: whole blocks only.
      {"yellow", "yellow\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb@X0F 20"},
  };
  for (const Case& c : cases) {
    BulletinLook look;
    look.title_colour = c.title_colour;
    const std::string bulletin = ActivityBulletin(days, {days.back().day, 0, 0, {}}, look);
    EXPECT_NE(bulletin.find(c.bar), std::string::npos) << c.title_colour << "\n" << bulletin;
  }
}

TEST(ActivityBulletin, OneScreenByDefaultWithTheRecords) {
  // Thirty nights with a gap and a reset: fourteen rows, the header, the
  // records and the last line make 24 lines of at most 79 columns.
  std::vector<DayTotals> entries = CraftedBoardEntries();
  for (int day = 12; day <= 31; ++day) {
    char text[16];
    std::snprintf(text, sizeof text, "12/%02d/26", day);
    entries.push_back(Entry(0, text, 700 + 400 * (day - 11), 25));
  }
  FakeHost host;
  for (const DayTotals& e : entries)
    host.AddFile("Quorvelt.Dat", host.Bytes("Quorvelt.Dat") + HistoryBytes({e}));
  TextSink out, err;
  struct Case {
    std::vector<std::string> args;
    size_t lines;
    std::vector<std::string> holds;
  } cases[] = {
      {{"bulletin", "B.BLT"}, 7 + 14, {"Calls Each Day, Last 14 Days"}},
      {{"bulletin", "B.BLT", "--records"},
       10 + 13,
       {"\xb3 Most calls: day 12/09/26 (600), week 12/14/26 (2,800), Dec 2026 (11,850)",
        "\xb3 The 1,000,000th call came between 12/05/26 and 12/08/26",
        "\xb3 Wednesdays are our busiest night: 460 calls on average"}},
      {{"bulletin", "B.BLT", "--records", "--to", "2026-12-11", "--days", "5"},
       10 + 5 + 1,
       {"\xb3 Most calls: day 12/09/26 (600), week 12/07/26 (2,500), Dec 2026 (3,850)",
        "  12/08/26  \xb1\xb1", " nights without a run"}},
  };
  FakeLibraries libraries;
  for (const Case& c : cases) {
    ASSERT_EQ(RunReport(c.args, host, libraries, out, err), 0) << err.text;
    const std::vector<std::string> lines = Lines(host.Bytes("B.BLT"));
    EXPECT_EQ(lines.size(), c.lines) << c.args.size();
    EXPECT_LE(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    for (const std::string& text : c.holds) {
      bool found = false;
      for (const std::string& line : lines) found = found || line.find(text) != std::string::npos;
      EXPECT_TRUE(found) << text << "\n" << host.Bytes("B.BLT");
    }
  }
}

// The month's record goes on the records' line only while the line fits
// the frame: at 77 columns it does, at 78 it is left out.
TEST(ActivityBulletin, TheMonthsRecordWhileItFits) {
  const struct {
    int32_t december_7;  // the month's last calls
    std::string line;
  } cases[] = {
      {900,
       "\xb3 Most calls: day 12/01/26 (50,000), week 11/30/26 (99,000), Dec 2026 (99,900)\xb3"},
      {40000, "\xb3 Most calls: day 12/01/26 (50,000), week 11/30/26 (99,000)" +
                  std::string(19, ' ') + "\xb3"},
  };
  for (const auto& c : cases) {
    const int32_t calls[] = {0, 50000, 99000, 99000, 99000, 99000, 99000, 99000 + c.december_7};
    std::string history;
    for (int i = 0; i < 8; ++i) {
      char day[16];
      std::snprintf(day, sizeof day, i == 0 ? "11/30/26" : "12/%02d/26", i);
      history += HistoryBytes({Entry(0, day, calls[i], 0)});
    }
    FakeHost host;
    host.AddFile("Quorvelt.Dat", history);
    TextSink out, err;
    FakeLibraries libraries;
    ASSERT_EQ(RunReport({"bulletin", "B.BLT", "--records"}, host, libraries, out, err), 0)
        << err.text;
    const std::vector<std::string> lines = Lines(host.Bytes("B.BLT"));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6], c.line) << c.december_7;
  }
}

}  // namespace
}  // namespace quorvelt
