// Makes a board directory to run Quorvelt on: a configuration, a
// PCBSTATS.DAT as PCBoard writes it and a history of plausible days, from a
// seed, so tests and benchmarks make their data rather than store it.
//
//   quorvelt-make-board DIR [--days N] [--nodes K] [--seed S]
//                           [--end MM-DD-YYYY] [--style SINGLE|DOUBLE|GREENBAR]
//                           [--no-history]
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "dates/calcdate.h"
#include "dates/calendar.h"
#include "dates/formdate.h"
#include "dos/board_user.h"
#include "stats/day_totals.h"
#include "stats/stats_record.h"

namespace {

using namespace quorvelt;

const char* kNames[] = {"JOHN SMITH (DALLAS, TX)", "MARY JONES (TULSA, OK)",
                        "BOB WILLIAMS (RENO, NV)", "SUE MILLER (AKRON, OH)",
                        "TOM DAVIS (BOISE, ID)",   "ANN WILSON (SALEM, OR)",
                        "JIM MOORE (OMAHA, NE)",   "KAY TAYLOR (MOBILE, AL)"};

using Counters = StatsCounters;

void WriteStatsRecord(std::string& out, const std::string& caller, const char* time,
                      const Counters& c) {
  out += EncodeStatsRecord(caller, time, c);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A board in an emulator leaves upper-case names; any case counts.
bool HasFileIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(d)) found = found || SameIgnoringAsciiCase(entry->d_name, name);
  closedir(d);
  return found;
}

}  // namespace

constexpr const char* kUsage =
    "usage: quorvelt-make-board DIR [--days N] [--nodes K] [--seed S] [--end MM-DD-YYYY]\n"
    "                           [--style TYPE] [--no-history] [--force]\n"
    "Makes a board in DIR for trying Quorvelt out: PCBSTATS.DAT with K nodes beside the\n"
    "whole board, a Quorvelt.cfg, and a history Quorvelt.Dat of N days ending on the\n"
    "given day (365 days of 2 nodes to 12-24-1991 by default), from the seed S.\n"
    "An existing board's files are never overwritten unless --force is given.\n";

int main(int argc, char** argv) {
  std::string dir;
  long days = 365, nodes = 2;
  unsigned seed = 1991;
  std::string end = "12-24-1991", style = "GREENBAR";
  bool history = true, force = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--days") {
      days = std::atol(value().c_str());
    } else if (arg == "--nodes") {
      nodes = std::atol(value().c_str());
    } else if (arg == "--seed") {
      seed = static_cast<unsigned>(std::atol(value().c_str()));
    } else if (arg == "--end") {
      end = value();
    } else if (arg == "--style") {
      style = value();
    } else if (arg == "--no-history") {
      history = false;
    } else if (arg == "--force") {
      force = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "quorvelt-make-board: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    } else if (dir.empty()) {
      dir = arg;
    } else {
      std::fprintf(stderr, "quorvelt-make-board: one directory only\n%s", kUsage);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "quorvelt-make-board: no directory named\n%s", kUsage);
    return 2;
  }
  if (days < 0 || nodes < 0) {
    std::fprintf(stderr, "quorvelt-make-board: days and nodes must be 0 or more\n");
    return 2;
  }
  {
    // Run by root, the board is made as the owner of the nearest folder that
    // exists on the way to it.
    std::error_code ignored;
    std::filesystem::path folder = dir;
    while (!std::filesystem::exists(folder, ignored) && folder.has_parent_path() &&
           folder.parent_path() != folder) {
      folder = folder.parent_path();
    }
    if (!std::filesystem::exists(folder, ignored)) folder = ".";
    if (BoardUser user = WorkAsBoardUser(folder.string()); user.failed) {
      std::fprintf(stderr, "quorvelt-make-board: cannot work as the owner of %s (%s)\n",
                   folder.string().c_str(), user.problem.c_str());
      return 1;
    }
  }
  if (!force) {
    for (const char* name : {"PCBSTATS.DAT", "Quorvelt.cfg", "Quorvelt.Dat"}) {
      if (HasFileIgnoringCase(dir, name)) {
        std::fprintf(stderr,
                     "quorvelt-make-board: %s already holds %s: give --force to overwrite the "
                     "board\n",
                     dir.c_str(), name);
        return 1;
      }
    }
  }
  std::mt19937 random(seed);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

  // Totals grow day by day; each node carries its share of the system's.
  std::vector<Counters> totals(static_cast<size_t>(nodes) + 1);
  totals[0] = {between(2000, 9000), between(5000, 20000), between(100, 900), between(800, 6000)};
  for (long n = 1; n <= nodes; ++n) {
    totals[n] = {totals[0].messages / static_cast<int32_t>(nodes),
                 totals[0].calls / static_cast<int32_t>(nodes),
                 totals[0].uploads / static_cast<int32_t>(nodes),
                 totals[0].downloads / static_cast<int32_t>(nodes)};
  }
  CalendarDate today{12, 25, 1991};
  std::string day_text = end;
  int16_t status = 0;
  std::vector<std::string> day_texts(static_cast<size_t>(days));
  for (long d = days - 1; d >= 0; --d) {
    day_texts[static_cast<size_t>(d)] = day_text;
    std::string earlier;
    CalcDate(day_text, 1, 1, earlier, status, today);
    if (status == 0) day_text = earlier;
  }
  std::string history_bytes;
  if (history) history_bytes.reserve(static_cast<size_t>(days) * 20 * (nodes + 1));
  for (long d = 0; d < days && history; ++d) {
    std::string mmddyy;
    FormDate(day_texts[static_cast<size_t>(d)], "MM/DD/YY", mmddyy, status, today);
    DayStamp stamp = DayStampFromText(mmddyy);
    Counters day_total{0, 0, 0, 0};
    for (long n = nodes; n >= 1; --n) {
      Counters add{between(0, 30), between(3, 40), between(0, 6), between(1, 40)};
      totals[n].messages += add.messages;
      totals[n].calls += add.calls;
      totals[n].uploads += add.uploads;
      totals[n].downloads += add.downloads;
      day_total.messages += add.messages;
      day_total.calls += add.calls;
      day_total.uploads += add.uploads;
      day_total.downloads += add.downloads;
    }
    totals[0].messages += day_total.messages;
    totals[0].calls += day_total.calls + between(0, 3);
    totals[0].uploads += day_total.uploads;
    totals[0].downloads += day_total.downloads;
    // The block of one run: the last PCBSTATS.DAT record first.
    for (long n = nodes; n >= 0; --n) {
      DayTotals t{static_cast<int16_t>(n), stamp,
                  totals[n].messages,      totals[n].calls,
                  totals[n].uploads,       totals[n].downloads};
      char record[20];
      EncodeDayTotals(t, record);
      history_bytes.append(record, 20);
    }
  }
  std::string stats;
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", between(0, 23), between(0, 59));
  WriteStatsRecord(stats, kNames[between(0, 7)], time, totals[0]);
  for (long n = 1; n <= nodes; ++n) {
    std::snprintf(time, sizeof time, "%02d:%02d", between(0, 23), between(0, 59));
    WriteStatsRecord(stats, kNames[between(0, 7)], time, totals[n]);
  }
  // Paths relative to the board directory, written the DOS way.
  std::string config = std::string("PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\n") +
                       "The Quorvelt Sample Board - Daily Statistics\r\n@X0B\r\n@X0E\r\n@X0F\r\n" +
                       style + "\r\n";
  std::error_code ignored;  // a directory that cannot be made fails the writes below
  std::filesystem::create_directories(std::filesystem::path(dir) / "BLT", ignored);
  if (!WriteFile(dir + "/PCBSTATS.DAT", stats) || !WriteFile(dir + "/Quorvelt.cfg", config) ||
      (history && !WriteFile(dir + "/Quorvelt.Dat", history_bytes))) {
    std::fprintf(stderr, "cannot write the board in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
