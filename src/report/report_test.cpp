// quorvelt-report's commands over the fake host: their outputs against
// golden files, the chart's picture, and every way a command fails.
#include "report/report.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "base/testing/fake_clock.h"
#include "dates/calendar.h"
#include "dos/testing/fake_host.h"
#include "dos/testing/fake_libraries.h"
#include "dos/testing/text_sink.h"
#include "report/day_text.h"
#include "report/formats.h"
#include "report/testing/crafted_history.h"
#include "report/testing/png_picture.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

using Captured = TextSink;

// The counters are running totals, so a day's activity is the difference between two of these
// records. The other figures are a half, a tenth and a third of the calls, each cut to a whole
// number before any difference is taken. So 61 then 75 calls give thirds of 20 and 25, an activity
// of 5, although a third of the 14 new calls would be 4.
DayTotals At(int16_t node, const char* day, int32_t calls) {
  return DayRecord(node, DayStampFromText(day), calls / 2, calls, calls / 10, calls / 3);
}

// Two nodes over eight days of December 2026, with a gap, a reset, a night
// run twice and a short last record.
std::string SmallHistory() {
  // Many expectations below, and the golden files, are worked out from these numbers, so a change
  // to one entry moves figures in several tests.
  std::string h;
  const char* days[] = {"12/01/26", "12/02/26", "12/03/26", "12/06/26",
                        "12/07/26", "12/08/26", "12/08/26", "12/09/26"};
  // As activity, node 0 gets 40, 60, 130 over the three days to the 6th, 20 after the counter
  // fell, 41 and then 14 more on the 8th, and 65 on the 9th: 370 in all. The 1000 of the first
  // entry is a starting point and no activity. Node 1 holds half of each total, which comes to
  // 185.
  const int32_t calls[] = {1000, 1040, 1100, 1230, 20, 61, 75, 140};
  // The bound has to match the length of both arrays, which are read in step.
  for (int i = 0; i < 8; ++i) {
    // Node 1 is written before node 0 each night, so a report that lists node 0 first must have
    // put the nodes in order itself.
    h += HistoryBytes({At(1, days[i], calls[i] / 2), At(0, days[i], calls[i])});
  }
  // The nine bytes are appended after the last full entry, so tests on this history also check
  // that such a tail adds no entry and causes no failure.
  return h + std::string(9, '\0');
}

// What a run leaves behind apart from its files, which stay in the host the caller passed in. A
// test can therefore run several commands on one host and look at the files afterwards.
struct Ran {
  int status;
  std::string out, err;
};

Ran Report(FakeHost& host, FakeLibraries& libraries, std::vector<std::string> args) {
  Captured out, err;
  // No clock is passed here. A test whose expected text holds the day the report was made calls
  // RunReport itself with a FakeClock, and so does a test that needs a failing output.
  int status = RunReport(args, host, libraries, out, err);
  return {status, out.text, err.text};
}

// Gives the run a library loader with nothing missing or hidden, for tests that don't look at what
// was loaded.
Ran Report(FakeHost& host, std::vector<std::string> args) {
  FakeLibraries libraries;
  return Report(host, libraries, std::move(args));
}

// Returns a new host by value, so what one test or loop round adds, replaces or makes fail does
// not reach the next.
FakeHost Board() {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", SmallHistory());
  // The report takes the board's name from the third line, the colour of the bars from the fifth
  // and the colour of the text beside them from the sixth. The configuration in CommandLines
  // differs from this one in the name and the bar colour, which is how those tests tell the two
  // apart.
  host.AddFile("Quorvelt.cfg",
               "PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\nThe Test Board\r\n@X0B\r\n@X0E\r\n@X0F\r\n"
               "GREENBAR\r\n");
  // The bulletin test writes into this directory. Commands name their files with a backslash, as
  // in BLT\ACTIVITY.BLT, while the host's own names use a slash.
  host.AddDirectory("BLT");
  return host;
}

// Compares with tests/golden/NAME, or writes it when UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& name, const std::string& bytes) {
  // QUORVELT_GOLDEN_DIR has to be defined as a string literal by the build.
  const std::string path = std::string(QUORVELT_GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("UPDATE_GOLDEN");
  // In this mode nothing is compared and the test passes whatever the bytes are, so the rewritten
  // files have to be read through before they are kept.
  if (update != nullptr && std::string(update) == "1") {
    // Binary mode keeps CR LF and the code page 437 bytes as they are. The stream is a temporary,
    // closed at the end of the statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // ASSERT_TRUE returns from this helper alone; the calling test goes on with its next check after
  // the failure is recorded.
  ASSERT_TRUE(in) << "no golden " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(bytes, golden.str()) << name;
}

TEST(Report, ExportsAndSummariesAsTheGoldenFilesSay) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"export", "--csv"}, "report.export.csv"},
      {{"export", "--json"}, "report.export.json"},
      {{"summary"}, "report.summary.txt"},
      {{"summary", "--by", "week", "--all-nodes", "--csv"}, "report.summary.csv"},
      {{"summary", "--by", "day", "--from", "2026-12-06", "--to", "2026-12-08", "--json"},
       "report.summary.json"},
      // The nodes' columns named as the summary's for the same figures.
      {{"summary", "--by", "node", "--csv"}, "report.nodes.csv"},
  };
  // Each case gets its own board, and standard error must be empty as well as the status 0, so a
  // warning beside correct output still fails the test.
  for (const Case& c : cases) {
    FakeHost host = Board();
    Ran r = Report(host, c.args);
    EXPECT_EQ(r.status, 0) << c.golden << r.err;
    EXPECT_EQ(r.err, "") << c.golden;
    // The comparison covers the output byte for byte, line ends included, so a changed column,
    // order or rounding shows up here first.
    ExpectGolden(c.golden, r.out);
  }
}

TEST(Report, TheActivityBulletinIsPublishedWhole) {
  FakeHost host = Board();
  host.AddFile("BLT/ACTIVITY.BLT", "old bulletin");
  Ran r = Report(host, {"bulletin", "BLT\\ACTIVITY.BLT", "--days", "7"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The checks on this text come before the old bulletin is put back into the host under the same
  // name.
  const std::string& bulletin = host.Bytes("BLT/ACTIVITY.BLT");
  ExpectGolden("report.activity.blt", bulletin);
  // Code page 437, CR LF, at most 79 columns once the colour codes are out.
  for (size_t start = 0, end; (end = bulletin.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    // The line is taken without its CR LF, so the limit of 79 applies to what a caller sees.
    std::string line = bulletin.substr(start, end - start);
    // A colour code is four characters, @X and two digits, and takes no room on the screen. A line
    // may hold several, so they are cut out until none is left.
    for (size_t at; (at = line.find("@X")) != std::string::npos;) line.erase(at, 4);
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_NE(bulletin.find("The Test Board"), std::string::npos);
  // The 6th covers three days (130 calls): no spike, but a shaded bar of its
  // 43 calls a day against the 65 of the busiest, and the month's busiest
  // day is the 9th; the reset of the 7th is marked.
  EXPECT_NE(bulletin.find("@X0F  12/06/26  @X0E" + std::string(34, '\xb1') +
                          "@X0F 130 (3 days, 43 a day)@X00\r\n"),
            std::string::npos);
  // The longest bar is 50 characters and belongs to the 65 calls of the 9th. The others scale to
  // it: the 6th has 130 / 3 = 43.3 calls a day, and 43.3 * 50 / 65 = 33.3, drawn as 34 shaded
  // characters.
  EXPECT_NE(bulletin.find("@X0F  12/09/26  @X0E" + std::string(50, '\xdb') + "@X0F 65@X00\r\n"),
            std::string::npos);
  // 20 * 50 / 65 = 15.4, drawn as 15 full blocks (0xDB) and a left half block (0xDD). The calls
  // since the reset count as the day's 20, not as a drop from 1230.
  EXPECT_NE(bulletin.find("12/07/26  @X0E" + std::string(15, '\xdb') + "\xdd@X0F 20 (reset)"),
            std::string::npos);
  // The 130 calls of the 6th are the larger number but cover three days, so they must not win over
  // the 65 calls of a single day.
  EXPECT_NE(bulletin.find("Busiest day this month: 12/09/26 (65)"), std::string::npos);
  EXPECT_NE(bulletin.find("\xb1@X0F nights without a run"), std::string::npos);
  // A failure keeps the old one whole.
  host.AddFile("BLT/ACTIVITY.BLT", "old bulletin");
  // The write fails after the command has read its history and configuration, which is the point
  // where a half-written bulletin could replace the old one.
  host.FailOn(Op::kWrite, "BLT/ACTIVITY.BLT", HostError::kNoSpace);
  r = Report(host, {"bulletin", "BLT\\ACTIVITY.BLT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvelt-report: BLT\\ACTIVITY.BLT: Disk is full\n");
  EXPECT_EQ(host.Bytes("BLT/ACTIVITY.BLT"), "old bulletin");
  // The one extra file is the bulletin itself, since Board() starts without it. A temporary file
  // left after the failed run would make the count higher.
  EXPECT_EQ(host.files.size(), Board().files.size() + 1);  // no temporary left
}

TEST(Report, TheChartIsAPictureWithItsLines) {
  FakeHost host = Board();
  Ran r = Report(host, {"chart", "--png", "CHART.PNG", "--what", "calls"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The picture is a cairo surface that this test owns and destroys after the pixel count. The
  // data pointer and the stride belong to it and end with it.
  cairo_surface_t* picture = PictureFromPng(host.Bytes("CHART.PNG"));
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(picture), 960);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 480);
  // The calls' colour (0, 117, 138) is drawn; the messages' (154, 106, 0) is not.
  const unsigned char* data = cairo_image_surface_get_data(picture);
  // Rows are reached through the stride because cairo may pad them beyond 960 * 4 bytes.
  const int stride = cairo_image_surface_get_stride(picture);
  int calls = 0, messages = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 960; ++x) {
      // cairo keeps a pixel as a 32-bit word in the machine's own byte order, so blue comes first
      // on a little-endian machine.
      const unsigned char* p = data + y * stride + x * 4;  // B, G, R, unused
      // A tolerance of 2 for each channel allows for rounding, yet leaves out the blended pixels
      // at the edges of a line. Inside the lambda, r is the red value and hides the run's result
      // of the same name.
      auto near = [&](int r, int g, int b) {
        return std::abs(p[2] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[0] - b) <= 2;
      };
      if (near(0, 117, 138)) ++calls;
      if (near(154, 106, 0)) ++messages;
    }
  }
  cairo_surface_destroy(picture);
  // A line across a chart 960 pixels wide gives far more than a few matching pixels, so the bound
  // of 200 rules out a chance match. For the messages a single pixel is already a failure, because
  // --what named the calls alone.
  EXPECT_GT(calls, 200);
  EXPECT_EQ(messages, 0);
  r = Report(host, {"chart", "--svg", "CHART.SVG"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(host.Bytes("CHART.SVG").find("<svg"), std::string::npos);
}

// cairo is loaded by the one command that draws with it, and only then:
// every other command starts and ends without it.
TEST(Report, OnlyAPngChartLoadsCairo) {
  const std::vector<std::vector<std::string>> commands = {
      {"summary"},
      {"summary", "--by", "node"},
      {"summary", "--by", "day", "--all-nodes", "--json"},
      {"export", "--csv"},
      {"export", "--json"},
      {"chart", "--svg", "C.SVG"},
      {"html", "P.HTM"},
      {"bulletin", "B.BLT", "--records"},
      {"--version"},
      {"chart", "--png", "C.PNG", "--node", "9"},  // no entries: nothing to draw
  };
  for (const std::vector<std::string>& args : commands) {
    FakeHost host = Board();
    FakeLibraries libraries;
    // With cairo missing, a command that came to depend on it would fail its status check here as
    // well as the check on what was opened.
    libraries.missing = {"libcairo.so.2"};
    const Ran r = Report(host, libraries, args);
    // The last entry is recognised by its final argument, 9, a node the history doesn't hold. It
    // has to end with status 1 for want of entries, before anything is loaded.
    EXPECT_EQ(r.status, args.back() == "9" ? 1 : 0) << args[0] << " " << args.back() << r.err;
    EXPECT_EQ(libraries.opened, std::vector<std::string>{}) << args[0] << " " << args.back();
  }
  FakeHost host = Board();
  FakeLibraries libraries;
  ASSERT_EQ(Report(host, libraries, {"chart", "--png", "C.PNG"}).status, 0);
  // The list must hold exactly one name, so opening the library twice, or opening another one
  // beside it, fails the test.
  EXPECT_EQ(libraries.opened, std::vector<std::string>{"libcairo.so.2"});
}

// Without cairo a PNG chart fails in the program's words and leaves its file
// as it was; with a cairo too old for it, the same, naming what it lacks.
TEST(Report, APngWithoutCairoIsAFailureThatSaysSo) {
  struct Case {
    // A missing library cannot be opened at all; a hidden name is a function that the opened
    // library does not have. The two cases lead to different messages.
    std::set<std::string> missing, hidden;
    std::string err;
  };
  const Case cases[] = {
      {{"libcairo.so.2"},
       {},
       "quorvelt-report: C.PNG: cannot draw a PNG: libcairo.so.2 (cairo) is not installed or "
       "cannot be loaded (libcairo.so.2: not here)\n"},
      {{},
       {"cairo_surface_write_to_png_stream"},
       "quorvelt-report: C.PNG: cannot draw a PNG: libcairo.so.2 is too old or broken: it has no "
       "cairo_surface_write_to_png_stream\n"},
  };
  for (const Case& c : cases) {
    FakeHost host = Board();
    // The file exists beforehand so that the last check can tell an untouched picture from one
    // that was emptied or removed when the drawing failed.
    host.AddFile("C.PNG", "old picture");
    FakeLibraries libraries;
    libraries.missing = c.missing;
    libraries.hidden = c.hidden;
    const Ran r = Report(host, libraries, {"chart", "--png", "C.PNG"});
    EXPECT_EQ(r.status, 1);
    // The whole text is compared, so the failure must be told once and in one line.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(host.Bytes("C.PNG"), "old picture");
  }
}

TEST(Report, TheWebPageHoldsTablesAndChart) {
  FakeHost host = Board();
  Ran r = Report(host, {"html", "ACTIVITY.HTM"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& page = host.Bytes("ACTIVITY.HTM");
  // rfind with position 0 can match only at the very start, so this tests that the page begins
  // with its doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>The Test Board</title>"), std::string::npos);
  // The month's row whole, worked out from the history: its cells in order,
  // the gap of 12/04-12/05 covered by 12/06 and the reset of 12/07 counted.
  EXPECT_NE(page.find("<tr class=\"so-far\"><td>2026-12 (so far)</td><td>370</td><td>185</td>"
                      "<td>123</td><td>37</td><td>8</td><td>46.2</td>"
                      "<td>2026-12-09 (65)</td><td>1</td><td>1</td></tr>\n"),
            std::string::npos);
  // The SVG has to follow the figure tag directly: it is part of the page and not a file beside
  // it. For the same reason the page may hold no XML declaration, which belongs at the head of a
  // separate SVG file.
  EXPECT_NE(page.find("<figure id=\"chart\">\n<svg"), std::string::npos);
  EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org"));  // namespaces only
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
}

TEST(Report, TheWebPageShowsTheFiguresOfTheSummary) {
  FakeHost host = Board();
  std::vector<DayTotals> entries = CraftedBoardEntries();
  std::string history;
  // Each entry is encoded by itself and appended, so the history holds them in the order in which
  // the helper lists them.
  for (const DayTotals& e : entries) history += HistoryBytes({e});
  host.AddFile("Quorvelt.Dat", history);
  // Month, day, year. It is the source of "made 2026-12-24" in the page's heading; the range of
  // the figures comes from the history.
  FakeClock clock({12, 24, 2026});
  FakeLibraries libraries;
  Captured out, err;
  ASSERT_EQ(RunReport({"html", "P.HTM"}, host, libraries, out, err, &clock), 0) << err.text;
  const std::string& page = host.Bytes("P.HTM");
  // In the order the page gives them, each as the figures' own tests have it.
  const char* in_order[] = {
      "<meta name=\"color-scheme\" content=\"light dark\">",
      "#chart svg{width:960px;max-width:100%;height:auto}",
      "@media (prefers-color-scheme: dark){body{",
      "<p>The whole board, 2026-11-29 to 2026-12-11. From Quorvelt.Dat, made 2026-12-24.</p>",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"480\"",
      "<figcaption>Chart of calls, messages, downloads, uploads each day for the whole board, "
      "2026-11-29 to 2026-12-11. Highest calls a day: 600 (2026-12-09);",
      "<tr><th scope=\"row\">Calls</th><td>2026-12-09 (600)</td><td>2026-W50 (2,500)</td>"
      "<td>2026-12 (3,850)</td></tr>",
      "<li>The 1,000,000th call came between 12/05/26 and 12/08/26</li>",
      "<p>Wednesdays are our busiest night: 550 calls on average.</p>",
      "<li>Longest gap: 3 nights (2026-12-05 to 2026-12-07)</li>",
      "<li>Recorded: 10 of 13 nights (76.9%)</li>",
      "<tr class=\"so-far\"><td>2026-12 (partly)</td><td>3,850</td><td>350.0</td><td>400.0</td>"
      "<td>-12.5%</td>",
      "<h2>Nodes</h2>\n<table>\n<caption>Side by side</caption>\n",
      "<tr><td>0 (whole board)</td><td>4,250</td><td>100.0%</td><td>2026-12-09 (600)</td></tr>",
      "<tr><td>1</td><td>1,300</td><td>30.6%</td><td>2026-12-09 (300)</td></tr>",
      "<h2>Periods</h2>\n<table>\n<caption>Years, newest first</caption>",
      "<tr class=\"so-far\"><td>2026 (so far)</td><td>4,250</td>",
      "<caption>Months, newest first</caption>",
      "<tr class=\"so-far\"><td>2026-12 (so far)</td><td>3,850</td>",
      "<tr><td>2026-11</td><td>400</td>",
      "<caption>The last twelve weeks, newest first</caption>",
      "<tr class=\"so-far\"><td>2026-W50 (so far)</td>",
      "<tr><td>2026-W49</td>",
  };
  // The figures hang together: 400 calls in November and 3,850 in December make 4,250, node 1's
  // 1,300 of them are 30.6%, and 350.0 a day against 400.0 is -12.5%. Changing one crafted entry
  // therefore usually changes several of these texts.
  size_t at = 0;
  for (const char* text : in_order) {
    // Each search starts where the last text was found, so a text that stands too early on the
    // page counts as missing.
    const size_t found = page.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    // After a miss the position stays where it was. The later texts are then still checked against
    // the last place known, and one missing text does not fail the rest.
    if (found != std::string::npos) at = found;
  }
  // One file: nothing fetched, no script.
  for (const char* outside : {" src=", " href=", "<script", "url("}) {
    // These would let the page load something from outside itself or run code. One of them
    // anywhere in the page, the chart's SVG and the style sheet included, is a failure.
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST(Report, EachPeriodListsItsNodesInOrder) {
  // Node 0's first night of the week comes after node 1's: the week's rows
  // are still node 0, then node 1.
  FakeHost host = Board();
  // A node's first entry is only its starting point. Node 1 thus has its first activity on the 8th
  // and node 0 on the 9th, so rows written in order of arrival would put node 1 first.
  host.AddFile("Quorvelt.Dat",
               HistoryBytes({At(1, "12/07/26", 10), At(1, "12/08/26", 20), At(0, "12/08/26", 30),
                             At(1, "12/09/26", 40), At(0, "12/09/26", 50)}));
  Ran r = Report(host, {"summary", "--by", "week", "--all-nodes", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The leading line feed ties the match to the start of a row, so the node is read from the
  // second column and not from some later figure.
  const size_t node0 = r.out.find("\n2026-W50,0,");
  const size_t node1 = r.out.find("\n2026-W50,1,");
  ASSERT_NE(node0, std::string::npos) << r.out;
  ASSERT_NE(node1, std::string::npos) << r.out;
  EXPECT_LT(node0, node1) << r.out;
}

TEST(Report, TheWebPageShowsTwelveWeeks) {
  // A night a week over fourteen weeks: the page's weeks are the last twelve.
  FakeHost host = Board();
  std::string history;
  // 21 September 2026 is a Monday in week 39, and its entry only gives the starting point. The
  // other thirteen fall on the Mondays of weeks 40 to 52, and each one's activity counts in the
  // week of its date. That is one week more than the table may show, so week 40 has to drop out.
  const int64_t first = CivilDayOf(2026, 9, 21).number;
  for (int w = 0; w < 14; ++w) {
    const CivilDay d = CivilDayOfNumber(first + 7 * w);
    char text[16];
    // The text takes eight characters and the closing null, so 16 bytes are enough for these
    // dates.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    // The totals rise by 100 each week. A total that fell would be read as a reset.
    history += HistoryBytes({At(0, text, 100 * (w + 1))});
  }
  host.AddFile("Quorvelt.Dat", history);
  Ran r = Report(host, {"html", "P.HTM"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& page = host.Bytes("P.HTM");
  const size_t from = page.find("<caption>The last twelve weeks");
  ASSERT_NE(from, std::string::npos) << page;
  // The page has other tables too, so the count is made on this one alone, from its caption to the
  // next closing tag.
  const std::string table = page.substr(from, page.find("</table>", from) - from);
  size_t rows = 0;
  // A week's label, such as 2026-W52, has "-W" once and dates have none, so the matches count the
  // rows.
  for (size_t at = table.find("-W"); at != std::string::npos; at = table.find("-W", at + 1)) ++rows;
  EXPECT_EQ(rows, 12u) << table;
  EXPECT_NE(table.find("2026-W52"), std::string::npos) << "the newest week";
  EXPECT_NE(table.find("2026-W41"), std::string::npos) << "the oldest of the twelve";
  EXPECT_EQ(table.find("2026-W40"), std::string::npos) << "a thirteenth week";
}

// A period whose last day is the history's last is whole; one that goes on
// past it is so far.
TEST(Report, TheWebPageSaysWhichPeriodsAreSoFar) {
  const struct {
    const char* last;  // the history's last night
    // Labels of periods expected without and with the "(so far)" mark.
    std::vector<std::string> whole, so_far;
  } cases[] = {
      // A Monday that ends a month, and the Sunday that ends a week.
      {"11/30/26", {"2026-11"}, {"2026", "2026-W49"}},
      {"11/29/26", {"2026-W48"}, {"2026", "2026-11"}},
  };
  for (const auto& c : cases) {
    FakeHost host = Board();
    // The two nights before are the same in both cases, so the last date alone decides. 30
    // November 2026 is a Monday: it completes November but only begins week 49. The 29th is a
    // Sunday: it completes week 48 and leaves November a day short.
    host.AddFile("Quorvelt.Dat", HistoryBytes({At(0, "11/27/26", 100), At(0, "11/28/26", 200),
                                               At(0, c.last, 300)}));
    Ran r = Report(host, {"html", "P.HTM"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& page = host.Bytes("P.HTM");
    for (const std::string& period : c.whole) {
      // A whole period's row has no class, while one so far has both the class and the words.
      // Checking the plain row and the absence of the words catches a row that carries only half
      // of the mark.
      EXPECT_NE(page.find("<tr><td>" + period + "</td>"), std::string::npos) << c.last << period;
      EXPECT_EQ(page.find(period + " (so far)"), std::string::npos) << c.last << period;
    }
    for (const std::string& period : c.so_far) {
      EXPECT_NE(page.find("<tr class=\"so-far\"><td>" + period + " (so far)</td>"),
                std::string::npos)
          << c.last << period;
    }
  }
}

TEST(Report, ABusyBoardsFiguresHaveTheirThousandsGrouped) {
  // 12,345 calls a night, the last entry after a missed night.
  FakeHost host = Board();
  // The last step is 49,380 - 24,690 = 24,690 over two days, again 12,345 a day. The total of
  // 49,380 over four days averages 12,345.0. The days are level, and of equal days the first is
  // named as the busiest, hence 12/02.
  host.AddFile("Quorvelt.Dat", HistoryBytes({At(0, "12/01/26", 0), At(0, "12/02/26", 12345),
                                             At(0, "12/03/26", 24690), At(0, "12/05/26", 49380)}));
  struct Case {
    std::vector<std::string> args;
    const char* file;  // "": standard output
    std::vector<std::string> holds;
  } cases[] = {
      {{"summary"},
       "",
       {"  calls            -        - 12,345.0 12,345.0 12,345.0 12,345.0",
        "  2026-12*      49,380 12,345.0"}},
      {{"bulletin", "B.BLT"},
       "B.BLT",
       {"Busiest day this month: 12/02/26 (12,345)", " 24,690 (2 days, 12,345 a day)"}},
      {{"html", "P.HTM"},
       "P.HTM",
       {"<td>2026-12-02 (12,345)</td>", "<td>49,380</td><td>12,345.0</td>"}},
  };
  // The commands share one host; each reads the same history and writes to a file of its own or to
  // standard output.
  for (const Case& c : cases) {
    Ran r = Report(host, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& text = *c.file ? host.Bytes(c.file) : r.out;
    for (const std::string& want : c.holds) {
      EXPECT_NE(text.find(want), std::string::npos) << c.args[0] << ": " << want << "\n" << text;
    }
  }
}

// Nights of no calls are days of their periods all the same: the first of
// them is the period's busiest, with its 0.
TEST(Report, AQuietNightIsStillItsPeriodsBusiestDay) {
  FakeHost host = Board();
  // Three equal totals give two days with no calls. A search for the busiest day that started from
  // 0 and looked for more would find none.
  host.AddFile("Quorvelt.Dat",
               HistoryBytes({At(0, "12/01/26", 10), At(0, "12/02/26", 10), At(0, "12/03/26", 10)}));
  Ran r = Report(host, {"summary", "--by", "month", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The row is node 0 with zero for its figures, 2 days, averages of 0.0, and then the busiest
  // day, 2026-12-02, with its 0 calls. The first of two equal days wins.
  EXPECT_NE(r.out.find("2026-12,0,0,0,0,0,2,0.0,0.0,0.0,0.0,2026-12-02,0,1,0,0"), std::string::npos)
      << r.out;
}

TEST(Report, FailuresSayWhatAndWhy) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. It
    // changes the host before the run, by removing a file or arranging a failure.
    void (*arrange)(FakeHost&);
    std::vector<std::string> args;
    // Status 1 means that the command was understood but could not be carried out; 2 means that
    // the command line itself was wrong.
    int status;
    const char* err;  // the first line of standard error
  } cases[] = {
      {"no history",
       [](FakeHost& h) { h.files.erase("Quorvelt.Dat"); },
       {"summary"},
       1,
       "quorvelt-report: Quorvelt.Dat: File not found"},
      {"another history",
       [](FakeHost&) {},
       {"--history", "OLD.DAT", "export", "--csv"},
       1,
       "quorvelt-report: OLD.DAT: File not found"},
      {"a read error",
       [](FakeHost& h) { h.FailOn(Op::kRead, "Quorvelt.Dat", HostError::kIo); },
       {"export", "--json"},
       1,
       "quorvelt-report: Quorvelt.Dat: Device I/O error"},
      {"an unwritable chart",
       [](FakeHost& h) { h.FailOn(Op::kReplace, "NODIR/C.PNG", HostError::kPathNotFound); },
       {"chart", "--png", "NODIR\\C.PNG"},
       1,
       "quorvelt-report: NODIR\\C.PNG: Path not found"},
      {"no command", [](FakeHost&) {}, {}, 2, "quorvelt-report: no command given"},
      {"an unknown option",
       [](FakeHost&) {},
       {"summary", "--bye", "week"},
       2,
       "quorvelt-report: unknown option '--bye'"},
      {"a bad period",
       [](FakeHost&) {},
       {"summary", "--by", "hour"},
       2,
       "quorvelt-report: --by takes day, week, month, year or node, not 'hour'"},
      {"a bad date",
       [](FakeHost&) {},
       {"summary", "--from", "2026-02-30"},
       2,
       "quorvelt-report: --from takes a date as YYYY-MM-DD, not '2026-02-30'"},
      {"export without a format",
       [](FakeHost&) {},
       {"export"},
       2,
       "quorvelt-report: export needs --csv or --json"},
      {"bulletin without a file",
       [](FakeHost&) {},
       {"bulletin", "--days", "3"},
       2,
       "quorvelt-report: 'bulletin' needs an output file"},
  };
  for (const Case& c : cases) {
    FakeHost host = Board();
    c.arrange(host);
    // Counted after the arrangement, since one of the cases removes the history.
    const size_t files_before = host.files.size();
    Ran r = Report(host, c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Compares the first line only, so further lines after the message are allowed here.
    // CommandLines checks that a wrong command line gives just one.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(host.files.size(), files_before) << c.name;  // no partial output
  }
}

TEST(Report, NothingToTellIsSaidAndNothingWritten) {
  // An activity needs two entries to subtract, so this history has a day to name but no figures.
  // The table uses it for a node it doesn't hold, and the end of the test for the node it does.
  const std::string one_entry = HistoryBytes({At(0, "12/22/26", 500)});
  struct Case {
    const char* name;
    std::string history;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"an empty history", "", {"summary"}, "no entries for node 0 in Quorvelt.Dat"},
      {"empty, every node", "", {"summary", "--all-nodes"}, "no entries in Quorvelt.Dat"},
      {"empty, the export", "", {"export", "--json"}, "no entries in Quorvelt.Dat"},
      {"a node not held",
       SmallHistory(),
       {"chart", "--png", "C.PNG", "--node", "9"},
       "no entries for node 9 in Quorvelt.Dat"},
      {"a node not held, exported",
       SmallHistory(),
       {"export", "--csv", "--node", "9"},
       "no entries for node 9 in Quorvelt.Dat"},
      {"a range with nothing",
       SmallHistory(),
       {"bulletin", "B.BLT", "--from", "2026-12-04", "--to", "2026-12-05"},
       "no entries for node 0 in Quorvelt.Dat from 2026-12-04 to 2026-12-05"},
      {"garbage of another node",
       std::string(4000, '\xff'),
       {"html", "P.HTM"},
       "no entries for node 0 in Quorvelt.Dat"},
      {"less than a record",
       std::string(13, 'x'),
       {"summary", "--json"},
       "no entries for node 0 in Quorvelt.Dat"},
      {"one entry is a day, not a summary",
       one_entry,
       {"summary", "--node", "1"},
       "no entries for node 1 in Quorvelt.Dat"},
  };
  for (const Case& c : cases) {
    FakeHost host = Board();
    // Replaces the board's own history under the same name.
    host.AddFile("Quorvelt.Dat", c.history);
    const size_t files_before = host.files.size();
    Ran r = Report(host, c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    // The message names the node unless the command covers every node, and the range when one was
    // given. The comparison takes in the closing line feed, so nothing may follow it.
    EXPECT_EQ(r.err, "quorvelt-report: " + std::string(c.err) + "\n") << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(host.files.size(), files_before) << c.name;
  }
  // One entry: a picture of one day, and no activity yet.
  FakeHost host = Board();
  host.AddFile("Quorvelt.Dat", one_entry);
  ASSERT_EQ(Report(host, {"bulletin", "B.BLT"}).status, 0);
  const std::string& bulletin = host.Bytes("B.BLT");
  // The space after "Day" makes sure that the singular is used for one day.
  EXPECT_NE(bulletin.find("Calls Each Day, Last 1 Day "), std::string::npos);
  EXPECT_NE(bulletin.find("12/22/26  (first day: no activity yet)"), std::string::npos);
  EXPECT_NE(bulletin.find("Busiest day this month: none yet"), std::string::npos);
  // Unlike the cases above, a single entry is enough for a chart: it succeeds and says in words
  // why there is no line.
  ASSERT_EQ(Report(host, {"chart", "--svg", "C.SVG"}).status, 0);
  EXPECT_NE(host.Bytes("C.SVG").find("One day so far (2026-12-22): no activity yet"),
            std::string::npos);
}

// Two nodes' nights from 2000 to 2040: several batches of the export's rows.
std::string LongHistory() {
  // The 40 years have 14,610 nights, so the history has 29,220 entries.
  std::string history;
  for (int64_t s = CivilDayOf(2000, 1, 1).number; s < CivilDayOf(2040, 1, 1).number; ++s) {
    // The total is the day's own number, which rises by one each night. Each activity is then one
    // call, and no entry looks like a reset.
    const CivilDay d = CivilDayOfNumber(s);
    char text[16];
    // The years run from 00 to 39, so no two nights share the same eight characters.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    history +=
        HistoryBytes({At(1, text, static_cast<int32_t>(s)), At(0, text, static_cast<int32_t>(s))});
  }
  return history;
}

TEST(Report, AFailedWriteToStandardOutputIsAFailure) {
  // Long enough for several writes of each command's text; on worker
  // threads too.
  const std::string history = LongHistory();
  // The first list names its type because a loop over a braced list needs one element to deduce it
  // from; the others are converted to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"export", "--csv"},
                                               {"export", "--json"},
                                               {"summary", "--by", "day", "--all-nodes"}}) {
    for (unsigned cpus : {1u, 4u}) {
      // The failing write is moved from the first to the third, so the failure comes at the start
      // of the text as well as with output already accepted.
      for (int failing : {1, 2, 3}) {
        FakeHost host = Board();
        host.AddFile("Quorvelt.Dat", history);
        host.cpus = cpus;
        // RunReport is called directly because the output has to be set to fail before the run,
        // and the Report helper makes its own.
        Captured out, err;
        out.fail_write = failing;
        const std::string what = args[0] + " " + args[1] + ", " + std::to_string(cpus) +
                                 " CPUs, write " + std::to_string(failing) + " fails";
        FakeLibraries libraries;
        EXPECT_EQ(RunReport(args, host, libraries, out, err), 1) << what;
        EXPECT_EQ(err.text, "quorvelt-report: standard output: No space left on device\n") << what;
        // The count of writes must stop at the one that failed, so a command has to look at each
        // write's result before it makes the next.
        EXPECT_EQ(out.writes, failing) << what << ": written on after a failure";
      }
    }
  }
}

// The usage or the version is all those two ask for: a standard output that
// cannot take it fails as any other text does; a reader that went away ends
// the report quietly.
TEST(Report, AnUnwrittenUsageOrVersionIsAFailure) {
  // For standard output the errors have other words than for a file: kNoSpace is "No space left on
  // device" here, but "Disk is full" for a bulletin. A broken pipe has its own status and no
  // message.
  const struct {
    HostError error;
    int status;
    std::string err;
  } cases[] = {
      {HostError::kNoSpace, 1, "quorvelt-report: standard output: No space left on device\n"},
      {HostError::kIo, 1, "quorvelt-report: standard output: Input/output error\n"},
      {HostError::kBrokenPipe, kStatusBrokenPipe, ""},
  };
  for (const char* option : {"--help", "--version"}) {
    for (const auto& c : cases) {
      FakeHost host = Board();
      FakeLibraries libraries;
      Captured out, err;
      // Sets the output to fail with the case's error, in place of the numbered write that the
      // test before chooses.
      out.fail = true;
      out.error = c.error;
      EXPECT_EQ(RunReport({option}, host, libraries, out, err), c.status) << option;
      EXPECT_EQ(err.text, c.err) << option;
    }
  }
}

TEST(Report, LongTextsAreTheSameOnAnyNumberOfCpus) {
  // The rows of several batches, in order: the header once, JSON's first
  // row without its comma, the end. The whole exports are checked against
  // their rows made one by one. (The batch writer's own test takes the
  // threads through their paths.)
  const std::string history = LongHistory();
  // The whole export as its rows are made, one after another.
  std::string csv = std::string(kExportCsvHeader) + "\r\n";
  std::string json = "[";
  // The callback runs for each day the reducer produces and appends it to both texts at once. The
  // JSON holds just its opening bracket, one character, before its first row, which is how the
  // first row is told to leave out its comma.
  SeriesReducer reducer([&](const NodeDay& day) {
    AppendExportCsv(csv, day);
    AppendExportJson(json, day, json.size() == 1);
  });
  // The condition takes full records only, so a shorter rest at the end would not be read past the
  // end of the string.
  for (size_t at = 0; at + DayTotals::kSize <= history.size(); at += DayTotals::kSize) {
    reducer.Add(DecodeDayTotals(history.data() + at));
  }
  // Any row the reducer still holds has to be in the text before the closing bracket is added.
  reducer.Finish();
  json += "\n]\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "--csv"},
        {"export", "--json"},
        {"export", "--csv", "--node", "1"},
        {"export", "--json", "--from", "2001-02-03", "--to", "2024-05-06"},
        {"summary", "--by", "day", "--all-nodes"},
        {"summary", "--by", "day", "--all-nodes", "--json"},
        {"summary", "--by", "day", "--all-nodes", "--csv", "--to", "2030-01-01"},
        {"summary", "--by", "day", "--json"},
        {"summary", "--by", "day", "--node", "1"}}) {
    FakeHost one = Board();
    one.AddFile("Quorvelt.Dat", history);
    const Ran alone = Report(one, args);
    std::string what;
    for (const std::string& word : args) what += word + " ";
    ASSERT_EQ(alone.status, 0) << what;
    // The two commands of two words are the whole exports, which is what the texts above hold. The
    // others select or summarise, and are compared only with their own run on the host as it
    // comes.
    if (args.size() == 2) {
      // A plain comparison inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both
      // texts, which have tens of thousands of rows.
      EXPECT_TRUE(alone.out == (args[1] == "--csv" ? csv : json)) << args[1];
    }
    EXPECT_EQ(one.cpu_lookups, 0) << "a real board's length never asks";
    for (unsigned cpus : {2u, 3u, 4u, 15u}) {
      FakeHost host = Board();
      host.AddFile("Quorvelt.Dat", history);
      host.cpus = cpus;
      const Ran shared = Report(host, args);
      EXPECT_EQ(shared.status, 0);
      // Equality with the single run covers both the content and the order of the rows, so a batch
      // written out of turn fails here.
      EXPECT_TRUE(shared.out == alone.out) << what << " on " << cpus << " CPUs";
    }
  }
  // A short export asks nothing of the host.
  FakeHost host = Board();
  ASSERT_EQ(Report(host, {"export", "--csv"}).status, 0);
  EXPECT_EQ(host.cpu_lookups, 0);
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

// What a command line gives: the status, and a text that must (or, with a
// leading '!', must not) be in the named output: "out", "err" or a file.
struct Expect {
  // Left null by an empty {} in the table, which means that there is nothing to check.
  const char* where;
  const char* text;
};

// Called twice for each command line, once for each expectation. Its ASSERT leaves this helper
// only, so the second expectation is still checked.
void ExpectIn(FakeHost& host, const Ran& r, const Expect& e, const std::string& name) {
  if (e.where == nullptr) return;
  const std::string where = e.where;
  // Anything but "out" and "err" is taken as the name of a file in the host, written as the host
  // keeps it.
  const std::string* in = where == "out" ? &r.out : where == "err" ? &r.err : nullptr;
  if (in == nullptr) {
    ASSERT_TRUE(host.files.count(where) > 0) << name << ": no " << where;
    in = &host.Bytes(where);
  }
  std::string text = e.text;
  // The mark is taken off before the search, so a text that itself begins with an exclamation mark
  // can only be looked for as absent.
  const bool absent = !text.empty() && text[0] == '!';
  if (absent) text.erase(0, 1);
  // One comparison serves both meanings: "not found" has to equal "must be absent". A wanted text
  // that is missing and an unwanted one that is there both fail.
  EXPECT_EQ(in->find(text) == std::string::npos, absent) << name << ": " << where << " " << text;
}

TEST(Report, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    // 0 or 2 in this table. A 2 also brings in the two further checks after the run.
    int status;
    Expect first, second;
  } cases[] = {
      // Options in any order; the file of html and bulletin anywhere after the command.
      {{"bulletin", "--days", "3", "B.BLT"}, 0, {"B.BLT", "Last 3 Days"}, {}},
      {{"--days", "3", "bulletin", "B.BLT"}, 0, {"B.BLT", "Last 3 Days"}, {}},
      {{"html", "--node", "1", "P.HTM"}, 0, {"P.HTM", "<td>2026-12 (so far)</td><td>185</td>"}, {}},
      // A range from inside a month: the page's month holds only the range's days.
      {{"html", "--from", "2026-12-06", "P.HTM"},
       0,
       {"P.HTM", "<td>2026-12 (so far)</td><td>270</td>"},
       {"P.HTM", "!<td>370</td>"}},
      {{"summary", "--history", "OTHER.DAT"}, 0, {"out", "2026-11   "}, {"out", "!2026-12   "}},
      {{"--history", "OTHER.DAT", "summary"}, 0, {"out", "2026-11   "}, {}},
      {{"--config", "OTHER.CFG", "bulletin", "B.BLT"}, 0, {"B.BLT", "Another Board"}, {}},
      {{"bulletin", "B.BLT", "--config", "OTHER.CFG"}, 0, {"B.BLT", "@X0D\xdb\xdb"}, {}},
      {{"bulletin", "B.BLT"}, 0, {"B.BLT", "@X0E\xdb\xdb"}, {"B.BLT", "The Test Board"}},
      {{"export", "--csv", "--node", "1"}, 0, {"out", "2026-12-09,1,"}, {"out", "!,0,"}},
      {{"export", "--json", "--from", "2026-12-06", "--to", "2026-12-07"},
       0,
       {"out", "\"2026-12-07\", \"node\": 1"},
       {"out", "!2026-12-08"}},
      {{"chart", "--svg", "C.SVG", "--what", "messages,uploads"},
       0,
       {"C.SVG", "class=\"line s-c1\" fill=\"none\" stroke=\"#9a6a00\""},
       {"C.SVG", "!stroke=\"#00758a\""}},
      {{"chart", "--svg", "C.SVG", "--by", "week"},
       0,
       {"C.SVG", ", by week, a day on average<"},
       {}},
      {{"html", "P.HTM", "--by", "month"}, 0, {"P.HTM", ", by month, a day on average<"}, {}},
      {{"chart", "--from", "2026-12-06", "--svg", "C.SVG"},
       0,
       {"C.SVG", ">2026-12-06</text>"},
       {"C.SVG", "!>2026-12-03</text>"}},
      {{"chart", "--to", "2026-12-03", "--days", "2", "--svg", "C.SVG"},
       0,
       {"C.SVG", ">2026-12-02</text>"},
       {"C.SVG", "!>2026-12-01</text>"}},
      {{"summary", "--", "--odd"}, 2, {"err", "summary takes no '--odd'\n"}, {}},
      // Options a command does not use.
      {{"summary", "--days", "5"},
       2,
       {"err", "quorvelt-report: summary does not take --days\n"},
       {}},
      {{"summary", "--what", "calls"}, 2, {"err", "summary does not take --what\n"}, {}},
      {{"summary", "--png", "C.PNG"}, 2, {"err", "summary does not take --png\n"}, {}},
      {{"summary", "--config", "Quorvelt.cfg"}, 2, {"err", "summary does not take --config\n"}, {}},
      {{"export", "--csv", "--days", "3"}, 2, {"err", "export does not take --days\n"}, {}},
      {{"export", "--csv", "--by", "week"}, 2, {"err", "export does not take --by\n"}, {}},
      {{"export", "--csv", "--all-nodes"}, 2, {"err", "export does not take --all-nodes\n"}, {}},
      {{"chart", "--png", "C.PNG", "--by", "node"},
       2,
       {"err", "chart does not take --by node\n"},
       {}},
      {{"chart", "--png", "C.PNG", "--csv"}, 2, {"err", "chart does not take --csv\n"}, {}},
      {{"chart", "--png", "C.PNG", "--top", "3"}, 2, {"err", "chart does not take --top\n"}, {}},
      {{"chart", "--png", "C.PNG", "--records"}, 2, {"err", "chart does not take --records\n"}, {}},
      {{"bulletin", "B.BLT", "--by", "week"}, 2, {"err", "bulletin does not take --by\n"}, {}},
      {{"summary", "--top", "0"}, 2, {"err", "--top takes 1 to 1000, not '0'\n"}, {}},
      {{"summary", "--top", "3", "--csv"}, 2, {"err", "--top and --csv together: give one\n"}, {}},
      {{"summary", "--top", "3", "--all-nodes"},
       2,
       {"err", "--top and --all-nodes together: give one\n"},
       {}},
      {{"summary", "--by", "node", "--node", "1"},
       2,
       {"err", "--by node and --node together: give one\n"},
       {}},
      {{"summary", "--all-nodes", "--by", "node"},
       2,
       {"err", "--by node and --all-nodes together: give one\n"},
       {}},
      {{"summary", "--top", "2", "--node", "1"}, 0, {"out", "The 2 busiest days by calls"}, {}},
      {{"summary", "--by", "node", "--from", "2026-12-06"},
       0,
       {"out", "  node      calls   share  busiest day\n"},
       {"out", "!Records"}},
      // The nodes' busiest day is the busiest by calls.
      {{"summary", "--by", "node", "--json"},
       0,
       {"out", "\"busiest_day\": {\"date\": \"2026-12-09\", \"calls\": "},
       {}},
      {{"html", "P.HTM", "--png", "C.PNG"}, 2, {"err", "html does not take --png\n"}, {}},
      {{"bulletin", "B.BLT", "--what", "calls"}, 2, {"err", "bulletin does not take --what\n"}, {}},
      {{"bulletin", "B.BLT", "--all-nodes"},
       2,
       {"err", "bulletin does not take --all-nodes\n"},
       {}},
      {{"summary", "extra"}, 2, {"err", "summary takes no 'extra'\n"}, {}},
      {{"bulletin", "B.BLT", "C.BLT"}, 2, {"err", "bulletin takes no 'C.BLT'\n"}, {}},
      // Contradictions and repeats.
      {{"summary", "--all-nodes", "--node", "2"},
       2,
       {"err", "--all-nodes and --node together: give one\n"},
       {}},
      {{"summary", "--to", "2026-12-01", "--from", "2026-12-05"},
       2,
       {"err", "--from 2026-12-05 is after --to 2026-12-01\n"},
       {}},
      {{"export", "--csv", "--json"}, 2, {"err", "--csv and --json together: give one\n"}, {}},
      {{"chart", "--png", "C.PNG", "--svg", "C.SVG"},
       2,
       {"err", "--png and --svg together: give one\n"},
       {}},
      {{"chart", "--png", "C.PNG", "--days", "5", "--from", "2026-12-01"},
       2,
       {"err", "--days and --from together: give one\n"},
       {}},
      {{"summary", "--node", "1", "--node", "2"}, 2, {"err", "--node given twice\n"}, {}},
      // Values.
      {{"chart", "--png", "C.PNG", "--what", "bogus"},
       2,
       {"err", "--what takes a list of calls, messages, downloads, uploads, not 'bogus'\n"},
       {}},
      {{"chart", "--png", "C.PNG", "--what", "calls,"}, 2, {"err", "not 'calls,'\n"}, {}},
      {{"chart", "--png", "C.PNG", "--days", "0"}, 2, {"err", "--days takes 1 to 100000"}, {}},
      {{"summary", "--node", "65536"}, 2, {"err", "--node takes 0 to 65535"}, {}},
      {{"summary", "--from", "2026-1-05"}, 2, {"err", "not '2026-1-05'"}, {}},
      {{"summary", "--node"}, 2, {"err", "option '--node' needs a value\n"}, {}},
      {{"chart", "--days", "3"}, 2, {"err", "chart needs --png FILE or --svg FILE\n"}, {}},
      // An empty name is no file.
      {{"chart", "--png", ""}, 2, {"err", "chart needs --png FILE or --svg FILE\n"}, {}},
      {{"html"}, 2, {"err", "'html' needs an output file\n"}, {}},
      {{"html", ""}, 2, {"err", "'html' needs an output file\n"}, {}},
      {{"bulletin", ""}, 2, {"err", "'bulletin' needs an output file\n"}, {}},
      {{"summary", "--bogus"}, 2, {"err", "unknown option '--bogus'\n"}, {}},
      {{"html\n", "P.HTM"}, 2, {"err", "unknown command 'html\\x0a'\n"}, {}},
      {{"summary", "--by", "day\r\nX"}, 2, {"err", "not 'day\\x0d\\x0aX'\n"}, {}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    // The extra files are added for each case, also for those that don't name them, so a command
    // that picked up the wrong history or configuration would show it.
    FakeHost host = Board();
    // Another history (node 0 in November only) and another configuration.
    host.AddFile("OTHER.DAT", HistoryBytes({At(0, "11/01/26", 10), At(0, "11/02/26", 30)}));
    // Differs from the board's configuration in the name and in the bar colour, @X0D for @X0E, and
    // the cases look for these two.
    host.AddFile("OTHER.CFG",
                 "PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\nAnother Board\r\n@X0B\r\n@X0D\r\n@X0F\r\n"
                 "GREENBAR\r\n");
    Ran r = Report(host, c.args);
    EXPECT_EQ(r.status, c.status) << name << r.err;
    if (c.status == 2) {
      // One complaint and one line. The cases with a line feed inside an argument depend on it
      // being escaped, as in 'html\x0a'; printed as it is, it would make a second line.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << name << r.err;
      EXPECT_EQ(r.out, "") << name;
    }
    ExpectIn(host, r, c.first, name);
    ExpectIn(host, r, c.second, name);
  }
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

// Node 0 from 1 November 2026 to `last` of December (0: 30 November), a run
// every night but those of December in [gap_from, gap_to]; each night adds
// 100 + the day of the month calls. `as_of`: the day of December the
// figures are expected for (0: the last).
struct Nights {
  // With the defaults the gap runs from 0 to -1, which no day can lie in, so there is none unless
  // a case gives both ends.
  int last, gap_from = 0, gap_to = -1, as_of = 0;
};

// The history, and the week's and the month's calls as of the day: the
// activity of the entries dated in each period, their gaps' too.
std::string NightsHistory(const Nights& n, int64_t* week, int64_t* month) {
  // Works out the expected sums on its own, by plain subtraction, so the bulletin and the summary
  // are both held to a third count.
  std::string h;
  *week = *month = 0;
  // Turns the 0 of Nights into 30 November, for the case where the month that ends is not
  // December.
  auto day_of = [](int december) {
    return december > 0 ? CivilDayOf(2026, 12, december) : CivilDayOf(2026, 11, 30);
  };
  const CivilDay end = day_of(n.last), as_of = day_of(n.as_of > 0 ? n.as_of : n.last);
  // Weekday has to count from Monday as 0 for this to be the week's first day. 22 December 2026 is
  // a Tuesday, so its week starts one day back, on the 21st.
  const int64_t week_start = as_of.number - Weekday(as_of);
  const int64_t month_start = CivilDayOf(as_of.year, as_of.month, 1).number;
  // No total is negative, so -1 marks that no entry has been written yet. The first entry then
  // adds nothing to the sums.
  int32_t previous = -1, calls = 5000;
  for (int64_t s = CivilDayOf(2026, 11, 1).number; s <= end.number; ++s) {
    const CivilDay d = CivilDayOfNumber(s);
    // Added before the gap is skipped: the board took calls on those nights too, and they arrive
    // with the next entry. With the nights of the 18th to the 21st missed, the entry of the 22nd
    // brings 118 + 119 + 120 + 121 + 122 = 600.
    calls += 100 + d.day;
    if (d.month == 12 && d.day >= n.gap_from && d.day <= n.gap_to) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    h += HistoryBytes({At(0, text, calls)});
    // Entries after the day asked for still go into the history but not into the sums, which is
    // what a run with --to has to reproduce.
    if (previous >= 0 && s <= as_of.number) {
      // The whole difference goes to the period of the entry's date, even where part of a gap lies
      // before it. In the example the week from the 21st gets all 600, though three of the missed
      // nights belong to the week before.
      if (s >= week_start) *week += calls - previous;
      if (s >= month_start) *month += calls - previous;
    }
    previous = calls;
  }
  return h;
}

// The calls of the summary's last period.
int64_t LastPeriodCalls(FakeHost& host, const char* by, const std::vector<std::string>& options) {
  // Without --all-nodes the rows are node 0's alone, one for each period, so the last row is the
  // newest period.
  std::vector<std::string> args = {"summary", "--by", by, "--csv"};
  args.insert(args.end(), options.begin(), options.end());
  Ran r = Report(host, args);
  // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(r.status, 0) << r.err;
  // The text ends in CR LF, at size - 2. Searching back from size - 3 passes over that one and
  // finds the end of the row before the last.
  const size_t end = r.out.rfind("\r\n", r.out.size() - 3);
  const std::string line = r.out.substr(end + 2);  // period,node,calls,...
  // Finds the second comma, after which the calls begin. stoll stops at the next comma, so
  // "2026-W52,0,600," gives 600.
  const size_t a = line.find(',', line.find(',') + 1);
  return std::stoll(line.substr(a + 1));
}

TEST(Report, TheBulletinsWeekAndMonthAreTheSummarysWholePeriods) {
  struct Case {
    const char* name;
    // Besides the plain cases, the table has gaps inside a month and across a week's start, the
    // first and last day of a month, and a history that goes on after the day asked for.
    Nights nights;
    std::vector<std::string> options;
    const char* as_of;
  } cases[] = {
      {"a 31st with the default days", {31}, {}, "12/31/26"},
      {"two days shown", {22}, {"--days", "2"}, "12/22/26"},
      {"a gap inside the month", {22, 9, 12}, {}, "12/22/26"},
      {"a gap over the week's start", {22, 18, 21}, {"--days", "3"}, "12/22/26"},
      {"the first day of a month", {1}, {"--days", "5"}, "12/01/26"},
      {"the last day of a month", {0}, {"--days", "1"}, "11/30/26"},
      {"as of an earlier day", {31, 0, -1, 15}, {"--to", "2026-12-15"}, "12/15/26"},
  };
  auto grouped = [](int64_t n) {
    std::string d = std::to_string(n);
    // Works from the right, so a comma put in does not move the places still to come. 2453 has
    // four digits and gets one at 1, giving 2,453; 600 starts at 0 and gets none. The number must
    // not be negative.
    for (int i = static_cast<int>(d.size()) - 3; i > 0; i -= 3)
      d.insert(static_cast<size_t>(i), ",");
    return d;
  };
  for (const Case& c : cases) {
    int64_t week = 0, month = 0;
    FakeHost host = Board();
    host.AddFile("Quorvelt.Dat", NightsHistory(c.nights, &week, &month));
    std::vector<std::string> args = {"bulletin", "B.BLT"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Ran r = Report(host, args);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    std::vector<std::string> to;
    // Of the bulletin's options only --to is passed on. --days limits the days the bulletin lists
    // and must not change its week and month, and summary refuses it.
    if (!c.options.empty() && c.options[0] == "--to") to = c.options;
    EXPECT_EQ(LastPeriodCalls(host, "week", to), week) << c.name;
    EXPECT_EQ(LastPeriodCalls(host, "month", to), month) << c.name;
    // For the gap over the week's start this is "As of 12/22/26: this week 600 calls, this month
    // 2,453 calls", although --days 3 shows just three days.
    const std::string line = std::string("As of ") + c.as_of + ": this week " + grouped(week) +
                             " calls, this month " + grouped(month) + " calls";
    EXPECT_NE(host.Bytes("B.BLT").find(line), std::string::npos)
        << c.name << ": no '" << line << "' in\n"
        << host.Bytes("B.BLT");
  }
}

}  // namespace
}  // namespace quorvelt
