// Makes a board directory to run Quorvelt on: a configuration, a
// PCBSTATS.DAT as PCBoard writes it and a history of plausible days, from a
// seed, so tests and benchmarks make their data rather than store it.
//
//   quorvelt-make-board DIR [--days N] [--nodes K] [--seed S]
//                           [--end MM-DD-YYYY] [--style SINGLE|DOUBLE|GREENBAR]
//                           [--no-history] [--force]
#include <dirent.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include "dos/windows_host.h"
#else
#include <sys/stat.h>

#include "dos/posix_host.h"
#endif

#include "base/ascii.h"
#include "base/version.h"
#include "dates/calcdate.h"
#include "dates/calendar.h"
#include "dates/formdate.h"
#include "dos/board_user.h"
#include "dos/output_file.h"
#include "dos/standard_streams.h"
#include "settings/board_file_names.h"
#include "stats/day_totals.h"
#include "stats/history_shape.h"
#include "stats/pcbstats.h"
#include "stats/stats_record.h"

namespace {

using namespace quorvelt;

const char* kNames[] = {"JOHN SMITH (DALLAS, TX)", "MARY JONES (TULSA, OK)",
                        "BOB WILLIAMS (RENO, NV)", "SUE MILLER (AKRON, OH)",
                        "TOM DAVIS (BOISE, ID)",   "ANN WILSON (SALEM, OR)",
                        "JIM MOORE (OMAHA, NE)",   "KAY TAYLOR (MOBILE, AL)"};

// A history's record offsets are 32-bit: it holds at most this many bytes.
constexpr int64_t kMostHistoryBytes = INT32_MAX;
// Node numbers are 16 bits, and quorvelt reads that many statistics records.
constexpr int64_t kMostNodes = kMostStatsRecords - 1;
constexpr int64_t kMostDays = ShapeOf(kMostHistoryBytes).records;

// A board in an emulator leaves upper-case names; any case counts.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(d)) {
    if (found.empty() && SameIgnoringAsciiCase(entry->d_name, name)) found = entry->d_name;
  }
  closedir(d);
  return found;
}

// A counter grows by `add`; one that would pass what its 32 bits hold starts
// again from it, as a sysop's reset of the board's counters does.
void Grow(int32_t& counter, int32_t add) {
  counter = counter > INT32_MAX - add ? add : counter + add;
}

// `long` is 32 bits on Windows: the values are read in 64.
bool ParseNumber(const std::string& text, int64_t most, int64_t* value) {
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > most) return false;
  *value = v;
  return true;
}

// MM-DD-YYYY, a real day of a year a history's two-digit year stands for.
bool ParseEnd(const std::string& text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int16_t month = static_cast<int16_t>(std::atoi(text.substr(0, 2).c_str()));
  const int16_t day = static_cast<int16_t>(std::atoi(text.substr(3, 2).c_str()));
  const int16_t year = static_cast<int16_t>(std::atoi(text.substr(6, 4).c_str()));
  return year >= 1980 && year <= 2079 && CheckDate(month, day, year).ok();
}

// The usage or version text is all the program was asked for: a standard
// output that cannot take it is a failure.
int Told() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "quorvelt-make-board: standard output: %s\n", std::strerror(errno));
  return 1;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "quorvelt-make-board: %s\n", problem.c_str());
  return 2;
}

constexpr const char* kUsage =
    "usage: quorvelt-make-board DIR [--days N] [--nodes K] [--seed S] [--end MM-DD-YYYY]\n"
    "                           [--style TYPE] [--no-history] [--force]\n"
    "Makes a board in DIR for trying Quorvelt out: PCBSTATS.DAT with K nodes (0 to 65535)\n"
    "beside the whole board, a Quorvelt.cfg, and a history Quorvelt.Dat of N days ending\n"
    "on the given day, 1980 to 2079 (365 days of 2 nodes to 12-24-1991 by default), from\n"
    "the seed S; the history stays within the 2 GiB quorvelt can address.\n"
    "An existing board's files are never overwritten unless --force is given.\n";

// What the command line asks for.
struct BoardRequest {
  std::string dir;
  int64_t days = 365, nodes = 2, seed = 1991;
  std::string end = "12-24-1991", style = "GREENBAR";
  bool history = true, force = false;
};

// Reads the command line into `request`; an exit status when the program
// ends there (help, version, a mistake).
std::optional<int> ParseRequest(int argc, char** argv, BoardRequest* request) {
  BoardRequest& r = *request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--days" || arg == "--nodes" || arg == "--seed" || arg == "--end" ||
        arg == "--style") {
      if (i + 1 >= argc) return Usage("option '" + arg + "' needs a value");
      const std::string value = argv[++i];
      if (arg == "--days" && !ParseNumber(value, kMostDays, &r.days)) {
        return Usage("--days takes 0 to " + std::to_string(kMostDays) + ", not '" + value + "'");
      }
      if (arg == "--nodes" && !ParseNumber(value, kMostNodes, &r.nodes)) {
        return Usage("--nodes takes 0 to " + std::to_string(kMostNodes) + ", not '" + value + "'");
      }
      if (arg == "--seed" && !ParseNumber(value, UINT32_MAX, &r.seed)) {
        return Usage("--seed takes 0 to " + std::to_string(UINT32_MAX) + ", not '" + value + "'");
      }
      if (arg == "--end") {
        if (!ParseEnd(value)) {
          return Usage("--end takes a day MM-DD-YYYY from 1980 to 2079, not '" + value + "'");
        }
        r.end = value;
      }
      if (arg == "--style") r.style = value;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return Told();
    } else if (arg == "--version") {
      std::printf("quorvelt-make-board %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
      return Told();
    } else if (arg == "--no-history") {
      r.history = false;
    } else if (arg == "--force") {
      r.force = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "quorvelt-make-board: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    } else if (r.dir.empty()) {
      r.dir = arg;
    } else {
      std::fprintf(stderr, "quorvelt-make-board: one directory only\n%s", kUsage);
      return 2;
    }
  }
  if (r.dir.empty()) {
    std::fprintf(stderr, "quorvelt-make-board: no directory named\n%s", kUsage);
    return 2;
  }
  const int64_t history_size = static_cast<int64_t>(r.days) * (r.nodes + 1) * DayTotals::kSize;
  if (r.history && history_size > kMostHistoryBytes) {
    return Usage("a history of " + std::to_string(r.days) + " days of " +
                 std::to_string(r.nodes + 1) + " records would pass the 2 GiB a history can hold");
  }
  return std::nullopt;
}

// The folders on the way on from the one entered, made one at a time there,
// each entered as the first was: a name swapped meanwhile for another user's
// link or folder is taken by the same rules, never followed as root. The
// way on that is left, "." once all is made and entered; what could not be
// made is handed back, so the board's files fail there as they always did.
// Nothing, told, when a folder made cannot be entered.
std::optional<std::string> MakeTheWay(const std::string& entered, const std::string& rest) {
  std::filesystem::path shown = entered;
  const std::filesystem::path way = rest;
  auto part = way.begin();
  for (; part != way.end(); ++part) {
    if (part->empty() || *part == ".") continue;
    std::error_code error;
    std::filesystem::create_directory(*part, error);
    if (error && error != std::errc::file_exists) break;
    shown /= *part;
    if (BoardUser user = EnterAsBoardUser(part->string()); user.failed) {
      std::fprintf(stderr, "quorvelt-make-board: cannot work as the owner of %s (%s)\n",
                   shown.string().c_str(), user.problem.c_str());
      return std::nullopt;
    }
  }
  std::filesystem::path left = ".";
  for (; part != way.end(); ++part) left /= *part;
  return left.lexically_normal().string();
}

// Run by root, the board is made as the owner of the nearest folder that
// exists on the way to it, which becomes the current directory, and the
// folders on from there are made; the way on that is left to the board, or
// nothing when that cannot be.
std::optional<std::string> EnterAsOwnerOnTheWay(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::path folder = dir;
  while (!std::filesystem::exists(folder, ignored) && folder.has_parent_path() &&
         folder.parent_path() != folder) {
    folder = folder.parent_path();
  }
  if (!std::filesystem::exists(folder, ignored)) folder = ".";
#ifndef _WIN32
  // A link on the way that a user other than root made leads where that
  // user chose: the board is made as that user, who reaches no further.
  for (std::filesystem::path on_way = dir; !on_way.empty(); on_way = on_way.parent_path()) {
    struct stat st;
    if (lstat(on_way.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != 0) {
      folder = on_way;
      break;
    }
    if (on_way.parent_path() == on_way) break;
  }
#endif
  // Entered, so the board is made inside the very folder whose owner was
  // taken, whatever is renamed on the way to it meanwhile.
  if (BoardUser user = EnterAsBoardUser(folder.string()); user.failed) {
    std::fprintf(stderr, "quorvelt-make-board: cannot work as the owner of %s (%s)\n",
                 folder.string().c_str(), user.problem.c_str());
    return std::nullopt;
  }
  return MakeTheWay(folder == "." ? "" : folder.string(),
                    std::filesystem::path(dir).lexically_relative(folder).string());
}

// An existing board's files stay unless `force`, and a link among them is
// never written through; false, told, when one is in the way.
// `dir` is where the board is, as the sysop named it; `way` how it is reached
// from the current directory.
bool RoomForTheBoard(const std::string& dir, const std::string& way,
                     const std::string (&board_files)[3], bool force) {
  for (const std::string& name : board_files) {
    const std::string found = FindIgnoringCase(way, name);
    if (found.empty()) continue;
    if (!force) {
      std::fprintf(stderr,
                   "quorvelt-make-board: %s already holds %s: give --force to overwrite the "
                   "board\n",
                   dir.c_str(), name.c_str());
      return false;
    }
    // The board's files are made afresh: a link among them is not written through.
    std::error_code ignored;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(way + "/" + found, ignored))) {
      std::fprintf(stderr, "quorvelt-make-board: %s/%s: a link, not replaced\n", dir.c_str(),
                   found.c_str());
      return false;
    }
  }
  return true;
}

// Each night's stamp, from the first night on. The stamps are found from the
// last night back, a day at a time, as far as the history or the date
// arithmetic goes: a night before what it reaches has the earliest day it
// reached. So they take at most the calendar's days, however long the
// history (a day stepped forward is not always the one stepped back from).
class NightStamps {
 public:
  NightStamps(int64_t days, const std::string& end) {
    if (days <= 0) return;
    constexpr CalendarDate kToday{12, 25, 1991};
    std::string text = end;
    for (;;) {
      back_.push_back(DayStampFromText(FormDate(text, "MM/DD/YY", kToday).value()));
      if (static_cast<int64_t>(back_.size()) == days) break;
      Result<std::string> earlier = CalcDate(text, 1, 1, kToday);
      if (!earlier.ok() || *earlier == text) break;
      text = std::move(earlier).value();
    }
    held_ = days - static_cast<int64_t>(back_.size());
  }

  // Called once a night, no more.
  DayStamp Next() {
    const DayStamp stamp = back_.back();
    if (held_ > 0) {
      --held_;
    } else {
      back_.pop_back();
    }
    return stamp;
  }

 private:
  std::vector<DayStamp> back_;  // the last night's first
  int64_t held_ = 0;            // nights before them, at the earliest day
};

// The board's counters and the draws that make them, in the order a seed
// has always made them.
class Board {
 public:
  Board(int64_t nodes, int64_t seed) : nodes_(nodes), random_(static_cast<unsigned>(seed)) {
    // Totals grow day by day; each node carries its share of the system's.
    totals_.resize(static_cast<size_t>(nodes) + 1);
    totals_[0] = Draw(2000, 9000, 5000, 20000, 100, 900, 800, 6000);
    const int32_t share = static_cast<int32_t>(nodes);
    for (int64_t n = 1; n <= nodes; ++n) {
      totals_[n] = {.calls = totals_[0].calls / share,
                    .messages = totals_[0].messages / share,
                    .downloads = totals_[0].downloads / share,
                    .uploads = totals_[0].uploads / share};
    }
  }

  // One night's calls on every node; `block` becomes that night's run's
  // history block, the last PCBSTATS.DAT record first.
  void Night(DayStamp stamp, std::string* block) {
    StatsCounters day_total{};
    for (int64_t n = nodes_; n >= 1; --n) {
      const StatsCounters add = Draw(0, 30, 3, 40, 0, 6, 1, 40);
      Grow(totals_[n].messages, add.messages);
      Grow(totals_[n].calls, add.calls);
      Grow(totals_[n].uploads, add.uploads);
      Grow(totals_[n].downloads, add.downloads);
      // At most 65,535 nodes of 40 a day: the day's sum fits.
      day_total.messages += add.messages;
      day_total.calls += add.calls;
      day_total.uploads += add.uploads;
      day_total.downloads += add.downloads;
    }
    Grow(totals_[0].messages, day_total.messages);
    Grow(totals_[0].calls, day_total.calls + Between(0, 3));
    Grow(totals_[0].uploads, day_total.uploads);
    Grow(totals_[0].downloads, day_total.downloads);
    block->clear();
    for (int64_t n = nodes_; n >= 0; --n) {
      const DayTotals t{.sourceIndex = static_cast<int16_t>(n), .day = stamp, .counts = totals_[n]};
      char record[DayTotals::kSize];
      EncodeDayTotals(t, record);
      block->append(record, DayTotals::kSize);
    }
  }

  // PCBSTATS.DAT as the counters stand: the whole board's record, then a node's each.
  std::string Stats() {
    std::string stats;
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", Between(0, 23), Between(0, 59));
    stats += EncodeStatsRecord(kNames[Between(0, 7)], time, totals_[0]);
    for (int64_t n = 1; n <= nodes_; ++n) {
      std::snprintf(time, sizeof time, "%02d:%02d", Between(0, 23), Between(0, 59));
      stats += EncodeStatsRecord(kNames[Between(0, 7)], time, totals_[n]);
    }
    return stats;
  }

 private:
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  // The four drawn in the order they always were (messages, calls, uploads,
  // downloads), so a seed makes the board it made.
  StatsCounters Draw(int messages_low, int messages_high, int calls_low, int calls_high,
                     int uploads_low, int uploads_high, int downloads_low, int downloads_high) {
    const int32_t messages = Between(messages_low, messages_high);
    const int32_t calls = Between(calls_low, calls_high);
    const int32_t uploads = Between(uploads_low, uploads_high);
    const int32_t downloads = Between(downloads_low, downloads_high);
    return {.calls = calls, .messages = messages, .downloads = downloads, .uploads = uploads};
  }

  int64_t nodes_;
  std::mt19937 random_;
  std::vector<StatsCounters> totals_;
};

// The configuration: paths relative to the board directory, written the DOS way.
std::string ConfigText(const std::string& style) {
  return std::string(kStatsFile) + "\r\nBLT\\STATS.BLT\r\n" +
         "The Quorvelt Sample Board - Daily Statistics\r\n@X0B\r\n@X0E\r\n@X0F\r\n" + style +
         "\r\n";
}

// A board file's output and the name the sysop knows it by.
struct BoardOutput {
  std::string shown;
  std::unique_ptr<OutputFile> file;
};

// The host's words for a link on the way to `dir` that a root run does not
// follow (another user's, in a folder such as /tmp), told from where the
// maker started; nothing when there is none. The board is then made as the
// link's maker, and where that fails the link is what the sysop is told of.
std::optional<HostExplanation> RefusedLinkOnTheWay(const std::string& dir) {
#ifndef _WIN32
  if (geteuid() != 0) return std::nullopt;
  Result<std::string> followed = FollowLinks(dir);
  if (followed.ok() || followed.status().cause() != HostError::kAccessDenied) return std::nullopt;
  PosixHost host;
  return host.Explain(dir, HostError::kAccessDenied);
#else
  (void)dir;
  return std::nullopt;
#endif
}

int Failed(const BoardOutput& out, Status result,
           const std::optional<HostExplanation>& refused_link) {
  const HostError cause = result.cause();
  if (refused_link && (cause == HostError::kPathNotFound || cause == HostError::kNotFound ||
                       cause == HostError::kAccessDenied)) {
    std::fprintf(stderr, "quorvelt-make-board: %s (%s): %s\n", out.shown.c_str(),
                 refused_link->path.c_str(), refused_link->reason.c_str());
    return 1;
  }
  std::fprintf(stderr, "quorvelt-make-board: %s: %s\n", out.shown.c_str(),
               OutputFailureText(result, out.file->ToStandardOutput()).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // No file opened takes the number of a standard stream left closed.
  HoldStandardStreams();
  BoardRequest request;
  if (std::optional<int> status = ParseRequest(argc, argv, &request)) return *status;
  const std::string& dir = request.dir;
  const std::optional<HostExplanation> refused_link = RefusedLinkOnTheWay(dir);
  const std::optional<std::string> way = EnterAsOwnerOnTheWay(dir);
  if (!way) return 1;
  const std::string board_files[] = {std::string(kStatsFile), std::string(kConfigFile),
                                     std::string(kHistoryFile)};
  if (!RoomForTheBoard(dir, *way, board_files, request.force)) return 1;
  std::error_code ignored;  // a directory that cannot be made fails the files below
  std::filesystem::create_directories(std::filesystem::path(*way) / "BLT", ignored);

#ifdef _WIN32
  WindowsHost host;
#else
  PosixHost host;
#endif
  // Each file is refused or begun before any is written; each is put in
  // place whole, or the old one stays.
  std::vector<BoardOutput> outputs;
  for (const std::string& name : board_files) {
    if (!request.history && name == kHistoryFile) continue;
    outputs.push_back({dir + "/" + name, std::make_unique<OutputFile>(host, *way + "/" + name)});
  }
  for (auto& out : outputs) {
    if (Status result = out.file->Begin({}); !result.ok()) return Failed(out, result, refused_link);
  }
  BoardOutput& stats_file = outputs[0];
  BoardOutput& config_file = outputs[1];

  Board board(request.nodes, request.seed);
  if (request.history) {
    NightStamps stamps(request.days, request.end);
    BoardOutput& history_file = outputs[2];
    std::string block;
    for (int64_t night = 0; night < request.days; ++night) {
      board.Night(stamps.Next(), &block);
      if (Status result = history_file.file->Write(block); !result.ok()) {
        return Failed(history_file, result, refused_link);
      }
    }
  }
  if (Status result = stats_file.file->Write(board.Stats()); !result.ok()) {
    return Failed(stats_file, result, refused_link);
  }
  if (Status result = config_file.file->Write(ConfigText(request.style)); !result.ok()) {
    return Failed(config_file, result, refused_link);
  }
  for (auto& out : outputs) {
    if (Status result = out.file->Commit(); !result.ok()) return Failed(out, result, refused_link);
  }
  return 0;
}
