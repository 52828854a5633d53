// quorvelt-report's commands over the fake host: their outputs against
// golden files, the chart's picture, and every way a command fails.
#include "report/report.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dates/calendar.h"
#include "dos/testing/fake_host.h"
#include "stats/testing/test_records.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

struct Captured final : ReportOutput {
  std::string text;
  bool fail = false;
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return !fail;
  }
};

DayTotals At(int16_t node, const char* day, int32_t calls) {
  return {node, DayStampFromText(day), calls / 2, calls, calls / 10, calls / 3};
}

// Two nodes over eight days of December 2026, with a gap, a reset, a night
// run twice and a short last record.
std::string SmallHistory() {
  std::string h;
  const char* days[] = {"12/01/26", "12/02/26", "12/03/26", "12/06/26",
                        "12/07/26", "12/08/26", "12/08/26", "12/09/26"};
  const int32_t calls[] = {1000, 1040, 1100, 1230, 20, 61, 75, 140};
  for (int i = 0; i < 8; ++i) {
    h += HistoryBytes({At(1, days[i], calls[i] / 2), At(0, days[i], calls[i])});
  }
  return h + std::string(9, '\0');
}

struct Ran {
  int status;
  std::string out, err;
};

Ran Report(FakeHost& host, std::vector<std::string> args) {
  Captured out, err;
  int status = RunReport(args, host, out, err);
  return {status, out.text, err.text};
}

FakeHost Board() {
  FakeHost host;
  host.AddFile("Quorvelt.Dat", SmallHistory());
  host.AddFile("Quorvelt.cfg",
               "PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\nThe Test Board\r\n@X0B\r\n@X0E\r\n@X0F\r\n"
               "GREENBAR\r\n");
  host.AddDirectory("BLT");
  return host;
}

// Compares with tests/golden/NAME, or writes it when UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(QUORVELT_GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  std::ifstream in(path, std::ios::binary);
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
  };
  for (const Case& c : cases) {
    FakeHost host = Board();
    Ran r = Report(host, c.args);
    EXPECT_EQ(r.status, 0) << c.golden << r.err;
    EXPECT_EQ(r.err, "") << c.golden;
    ExpectGolden(c.golden, r.out);
  }
}

TEST(Report, TheActivityBulletinIsPublishedWhole) {
  FakeHost host = Board();
  host.AddFile("BLT/ACTIVITY.BLT", "old bulletin");
  Ran r = Report(host, {"bulletin", "BLT\\ACTIVITY.BLT", "--days", "7"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string& bulletin = host.Bytes("BLT/ACTIVITY.BLT");
  ExpectGolden("report.activity.blt", bulletin);
  // Code page 437, CR LF, at most 79 columns once the colour codes are out.
  for (size_t start = 0, end; (end = bulletin.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    std::string line = bulletin.substr(start, end - start);
    for (size_t at; (at = line.find("@X")) != std::string::npos;) line.erase(at, 4);
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_NE(bulletin.find("The Test Board"), std::string::npos);
  // A failure keeps the old one whole.
  host.AddFile("BLT/ACTIVITY.BLT", "old bulletin");
  host.FailOn(Op::kWrite, "BLT/ACTIVITY.BLT", HostError::kNoSpace);
  r = Report(host, {"bulletin", "BLT\\ACTIVITY.BLT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvelt-report: BLT\\ACTIVITY.BLT: Disk is full\n");
  EXPECT_EQ(host.Bytes("BLT/ACTIVITY.BLT"), "old bulletin");
  EXPECT_EQ(host.files.size(), Board().files.size() + 1);  // no temporary left
}

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* in = static_cast<std::string_view*>(closure);
  if (in->size() < length) return CAIRO_STATUS_READ_ERROR;
  std::copy(in->begin(), in->begin() + length, data);
  in->remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(Report, TheChartIsAPictureWithItsLines) {
  FakeHost host = Board();
  Ran r = Report(host, {"chart", "--png", "CHART.PNG", "--what", "calls"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string_view png = host.Bytes("CHART.PNG");
  cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(ReadBytes, &png);
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(picture), 960);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 440);
  // The calls' colour (0, 153, 178) is drawn; the messages' (217, 166, 0) is not.
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  int calls = 0, messages = 0;
  for (int y = 0; y < 440; ++y) {
    for (int x = 0; x < 960; ++x) {
      const unsigned char* p = data + y * stride + x * 4;  // B, G, R, unused
      auto near = [&](int r, int g, int b) {
        return std::abs(p[2] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[0] - b) <= 2;
      };
      if (near(0, 153, 178)) ++calls;
      if (near(217, 166, 0)) ++messages;
    }
  }
  cairo_surface_destroy(picture);
  EXPECT_GT(calls, 200);
  EXPECT_EQ(messages, 0);
  r = Report(host, {"chart", "--svg", "CHART.SVG"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(host.Bytes("CHART.SVG").find("<svg"), std::string::npos);
}

TEST(Report, TheWebPageHoldsTablesAndChart) {
  FakeHost host = Board();
  Ran r = Report(host, {"html", "ACTIVITY.HTM"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& page = host.Bytes("ACTIVITY.HTM");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>The Test Board</title>"), std::string::npos);
  EXPECT_NE(page.find("<td>2026-12</td>"), std::string::npos);
  EXPECT_NE(page.find("<figure id=\"chart\">\n<svg"), std::string::npos);
  EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org"));  // namespaces only
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
}

TEST(Report, FailuresSayWhatAndWhy) {
  struct Case {
    const char* name;
    void (*arrange)(FakeHost&);
    std::vector<std::string> args;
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
       "quorvelt-report: --by takes day, week, month or year, not 'hour'"},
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
    const size_t files_before = host.files.size();
    Ran r = Report(host, c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(host.files.size(), files_before) << c.name;  // no partial output
  }
}

TEST(Report, EmptyAndGarbageHistoriesAreReadNotFeared) {
  for (const std::string& bytes :
       {std::string(), std::string(4000, '\xff'), std::string(333, 'x')}) {
    FakeHost host = Board();
    host.AddFile("Quorvelt.Dat", bytes);
    Ran r = Report(host, {"summary", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"periods\": [", 0), 0u);
    r = Report(host, {"export", "--csv"});
    EXPECT_EQ(r.status, 0);
    r = Report(host, {"bulletin", "B.BLT"});
    EXPECT_EQ(r.status, 0);
  }
  FakeHost host = Board();
  Captured out, err;
  out.fail = true;  // standard output is a full disk
  EXPECT_EQ(RunReport({"export", "--csv"}, host, out, err), 1);
  EXPECT_EQ(err.text, "quorvelt-report: standard output: cannot write\n");
}

}  // namespace
}  // namespace quorvelt
