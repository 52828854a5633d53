#include "history/tool.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/version.h"
#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/output_rules.h"
#include "history/check.h"
#include "history/night.h"
#include "history/runs.h"
#include "settings/board_file_names.h"
#include "settings/board_files.h"

namespace quorvelt {

namespace {

constexpr std::string_view kBackup = "Quorvelt.Bak";

constexpr const char* kUsage =
    "usage: quorvelt-history [--dry-run] COMMAND\n"
    "Looks into the board's history, Quorvelt.Dat in the current directory (any letter\n"
    "case), and mends it. Each run of quorvelt appends one block: a record per\n"
    "statistics record in use, all with the report day, nodes falling to 0.\n"
    "\n"
    "  check            whole records, a torn tail, days that go backwards, days out\n"
    "                   of range, doubled nights and gaps: what and where\n"
    "  nights           each recorded night, the runs that recorded it, their records\n"
    "  drop-last-run    removes the block the last run appended\n"
    "  drop-night DATE  removes every block of that night (YYYY-MM-DD or MM/DD/YY)\n"
    "  repair           cuts a torn record off the end, and removes a run cut short\n"
    "                   (no node 0) that the run right after it recorded whole\n"
    "\n"
    "A change takes the board's lock, keeps the history as it was in Quorvelt.Bak\n"
    "and replaces the file whole; --dry-run shows what it would do.\n"
    "Exit status: 0 done (check: clean), 1 found something or failed, 2 bad usage.\n";

enum class Command { kCheck, kNights, kDropLastRun, kDropNight, kRepair };

struct Options {
  Command command = Command::kCheck;
  bool have_command = false;
  bool dry_run = false;
  DayStamp night = 0;
  bool help = false, version = false;
};

// Why a command line is wrong, as a value until it is told: the reason and
// the word of the command line it concerns.
struct Usage {
  enum class Reason : uint8_t {
    kNone,
    kUnknownOption,    // word: the option
    kSecondCommand,    // word: the second command
    kNightNeedsDate,   //
    kNotANight,        // word: the date as given
    kUnknownCommand,   // word: the command as given
    kNoCommand,        //
    kDryRunNotToLook,  //
  };
  Reason reason = Reason::kNone;
  std::string word;
  bool ok() const { return reason == Reason::kNone; }
};

// The line that says it, without the program's name.
std::string UsageText(const Usage& u) {
  switch (u.reason) {
    case Usage::Reason::kNone:
      break;
    case Usage::Reason::kUnknownOption:
      return "unknown option '" + u.word + "'";
    case Usage::Reason::kSecondCommand:
      return "one command at a time, not also '" + u.word + "'";
    case Usage::Reason::kNightNeedsDate:
      return "drop-night needs a date (YYYY-MM-DD or MM/DD/YY)";
    case Usage::Reason::kNotANight:
      return "drop-night takes a date as YYYY-MM-DD or MM/DD/YY, not '" + u.word + "'";
    case Usage::Reason::kUnknownCommand:
      return "unknown command '" + u.word + "'";
    case Usage::Reason::kNoCommand:
      return "no command given";
    case Usage::Reason::kDryRunNotToLook:
      return "--dry-run is for the commands that change the history";
  }
  return "";
}

Result<Options, Usage> Parse(const std::vector<std::string>& args) {
  using Why = Usage::Reason;
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--version") {
      o.version = true;
      return o;
    }
    if (a == "--dry-run" || a == "-n") {
      o.dry_run = true;
      continue;
    }
    if (!a.empty() && a[0] == '-') return Usage{Why::kUnknownOption, a};
    if (o.have_command) return Usage{Why::kSecondCommand, a};
    o.have_command = true;
    if (a == "check") {
      o.command = Command::kCheck;
    } else if (a == "nights") {
      o.command = Command::kNights;
    } else if (a == "drop-last-run") {
      o.command = Command::kDropLastRun;
    } else if (a == "repair") {
      o.command = Command::kRepair;
    } else if (a == "drop-night") {
      o.command = Command::kDropNight;
      if (i + 1 >= args.size()) return Usage{Why::kNightNeedsDate, ""};
      if (!ParseNight(args[++i], &o.night)) return Usage{Why::kNotANight, args[i]};
    } else {
      return Usage{Why::kUnknownCommand, a};
    }
  }
  if (!o.have_command) return Usage{Why::kNoCommand, ""};
  if (o.dry_run && (o.command == Command::kCheck || o.command == Command::kNights)) {
    return Usage{Why::kDryRunNotToLook, ""};
  }
  return o;
}

std::string Reason(HostError e) { return std::string(DosErrorText(DosFiles::NumberOf(e))); }
std::string Reason(Status s) { return std::string(DosErrorText(s.number())); }
std::string Reason(OutputRefusal r) {
  return std::string(DosErrorText(RefusalFailure(r).number()));
}

// An open host file that closes itself.
class HostFile {
 public:
  explicit HostFile(Host& host) : host_(host) {}
  ~HostFile() { (void)Close(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  int* out() { return &fd_; }
  int fd() const { return fd_; }
  HostError Close() {
    if (fd_ < 0) return HostError::kNone;
    const int fd = fd_;
    fd_ = -1;
    return host_.Close(fd);
  }

 private:
  Host& host_;
  int fd_ = -1;
};

// Standard output a piece at a time, so a long listing needs no memory.
class Lines {
 public:
  explicit Lines(TextOutput& out) : out_(out) {}
  void Add(std::string_view line) {
    text_.append(line);
    text_ += '\n';
    if (text_.size() >= kFlushAt) (void)Flush();
  }
  // What became of the text so far: the first failure, which sticks.
  const Status& Flush() {
    if (written_.ok() && !text_.empty()) written_ = out_.Write(text_);
    text_.clear();
    return written_;
  }

 private:
  static constexpr size_t kFlushAt = size_t{64} * 1024;
  TextOutput& out_;
  std::string text_;
  Status written_;
};

// What a change takes out, found in one pass over the history.
struct Removal {
  int32_t records = 0;
  int32_t first = 0, last = 0;  // of the block dropped by drop-last-run
  DayStamp day = 0;
  bool torn_tail = false;
  int32_t cut_runs = 0;  // runs cut short and run again whole, which repair removes
};

class Tool {
 public:
  Tool(const Options& o, Host& host, TextOutput& out, TextOutput& err)
      : o_(o), host_(host), out_(out), err_(err) {}

  int Run() {
    if (o_.command == Command::kCheck || o_.command == Command::kNights) return Look();
    return Change();
  }

 private:
  int Fail(std::string_view name, const std::string& reason) {
    (void)out_.Flush();
    (void)err_.Write("quorvelt-history: " + std::string(name) + ": " + reason + "\n");
    return kHistoryFound;
  }
  int Done(int status) {
    const Status& written = out_.Flush();
    if (written.ok()) return status;
    // A reader that went away (head) has all it asked for: the program ends quietly.
    if (ReaderGone(written)) return kStatusBrokenPipe;
    return Fail("standard output", OutputFailureText(written, true));
  }

  // Opens the history for reading; a status to end with when that fails.
  std::optional<int> OpenHistory(HostFile* file, HistoryShape* shape, HostLock lock,
                                 std::string_view then) {
    HostFileInfo info;
    if (HostError e = host_.Info(kHistoryFile, &info); e != HostError::kNone) {
      return Fail(kHistoryFile, Reason(e) + std::string(then));
    }
    if (!info.regular) {
      return Fail(kHistoryFile, "not a regular file" + std::string(then));
    }
    // Told before anything is planned, a dry run too; the replacement asks again.
    if (o_.command != Command::kCheck && o_.command != Command::kNights) {
      if (OutputRefusal r = RefusalOf(host_, kHistoryFile, HistoryNever());
          r != OutputRefusal::kNone) {
        return Fail(kHistoryFile, Reason(r) + std::string(then));
      }
    }
    if (HostError e =
            host_.Open(kHistoryFile, HostAccess::kRead, lock, HostLinks::kFollow, file->out());
        e != HostError::kNone) {
      return Fail(kHistoryFile, Reason(e) + std::string(then));
    }
    int64_t size = 0;
    if (HostError e = host_.Size(file->fd(), &size); e != HostError::kNone) {
      return Fail(kHistoryFile, Reason(e) + std::string(then));
    }
    // As quorvelt addresses it: record offsets are 32-bit, and a record
    // count past them would read as none and a repair would empty the file.
    if (size > INT32_MAX) {
      return Fail(kHistoryFile,
                  "larger than 2 GiB, which quorvelt's 32-bit record offsets cannot "
                  "address" +
                      std::string(then));
    }
    *shape = ShapeOf(size);
    return std::nullopt;
  }

  int Look() {
    HostFile file(host_);
    HistoryShape shape;
    // No lock: a shared one held while the listing waits on its reader
    // (nights | less) would make the night's run fail to append. The whole
    // records of the size taken at the open are read; a block appended
    // meanwhile is simply not seen.
    if (auto status = OpenHistory(&file, &shape, HostLock::kNone, "")) return *status;
    auto line = [this](std::string_view text) { out_.Add(text); };
    if (o_.command == Command::kNights) {
      NightLister lister(line);
      RunSplitter runs([&](const RunBlock& b) { lister.Add(b); });
      HostError e = ForEachRecord(host_, file.fd(), shape,
                                  [&](int32_t, const DayTotals& t, const char*) { runs.Add(t); });
      if (e != HostError::kNone) return Fail(kHistoryFile, Reason(e));
      runs.Finish();
      lister.Finish(shape);
      return Done(kHistoryOk);
    }
    HistoryChecker checker(line);
    RunSplitter runs([&](const RunBlock& b) { checker.Add(b); });
    HostError e = ForEachRecord(host_, file.fd(), shape,
                                [&](int32_t, const DayTotals& t, const char*) { runs.Add(t); });
    if (e != HostError::kNone) return Fail(kHistoryFile, Reason(e));
    runs.Finish();
    return Done(checker.Finish(kHistoryFile, shape) == 0 ? kHistoryOk : kHistoryFound);
  }

  // The blocks a change keeps, each judged with the one after it.
  bool Keeps(const RunBlock& block, const RunBlock* next, const Removal& r) const {
    switch (o_.command) {
      case Command::kDropLastRun:
        return block.first < r.first;
      case Command::kDropNight:
        return block.day != o_.night;
      case Command::kRepair:
        return next == nullptr || !RunAgainWhole(block, *next);
      default:
        return true;
    }
  }

  // Finds what the command removes; a status to end with when it cannot be done.
  std::optional<int> Plan(HostFile& file, const HistoryShape& shape, Removal* r) {
    constexpr std::string_view kUnchanged = "; nothing changed";
    if (o_.command == Command::kRepair) {
      r->torn_tail = shape.torn_bytes > 0;
      // A run cut short before node 0's record and run again whole right
      // after: the second holds the night, the first is only in its way.
      BlockPairs pairs([&](const RunBlock& b, const RunBlock* next) {
        if (Keeps(b, next, *r)) return;
        ++r->cut_runs;
        r->records += b.count;
        out_.Add(std::string(o_.dry_run ? "would remove " : "removes ") +
                 RecordSpan(b.first, b.last()) + ", a run of " + NightName(b.day) +
                 " cut short before node 0's record, run again whole by " +
                 RecordSpan(next->first, next->last()));
      });
      RunSplitter runs([&](const RunBlock& b) { pairs.Add(b); });
      HostError e = ForEachRecord(host_, file.fd(), shape,
                                  [&](int32_t, const DayTotals& t, const char*) { runs.Add(t); });
      if (e != HostError::kNone) return Fail(kHistoryFile, Reason(e) + std::string(kUnchanged));
      runs.Finish();
      pairs.Finish();
      return std::nullopt;
    }
    // A torn record says a run was cut short: which block is whose is then
    // a guess, so the tear is mended first.
    if (shape.torn_bytes > 0) {
      return Fail(kHistoryFile, "ends in a torn record (" + Grouped(shape.torn_bytes) +
                                    (shape.torn_bytes == 1 ? " byte" : " bytes") + " after " +
                                    RecordSpan(shape.records, shape.records) +
                                    "): 'quorvelt-history repair' cuts it first" +
                                    std::string(kUnchanged));
    }
    RunBlock last;
    int32_t runs_of_night = 0;
    RunSplitter runs([&](const RunBlock& b) {
      last = b;
      if (o_.command == Command::kDropNight && b.day == o_.night) {
        ++runs_of_night;
        out_.Add(std::string(o_.dry_run ? "would remove " : "removes ") +
                 RecordSpan(b.first, b.last()) + ", run " + std::to_string(runs_of_night) + " of " +
                 NightName(b.day));
      }
    });
    HostError e =
        ForEachRecord(host_, file.fd(), shape, [&](int32_t, const DayTotals& t, const char*) {
          runs.Add(t);
          if (o_.command == Command::kDropNight && t.day == o_.night) ++r->records;
        });
    if (e != HostError::kNone) return Fail(kHistoryFile, Reason(e) + std::string(kUnchanged));
    runs.Finish();
    if (o_.command == Command::kDropLastRun) {
      if (last.count == 0) return Fail(kHistoryFile, "holds no run" + std::string(kUnchanged));
      r->first = last.first;
      r->last = last.last();
      r->day = last.day;
      r->records = last.count;
    } else if (r->records == 0) {
      return Fail(kHistoryFile, "no run recorded " + NightName(o_.night) + std::string(kUnchanged));
    }
    return std::nullopt;
  }

  std::string Outcome(const HistoryShape& shape, const Removal& r) const {
    const std::string verb = o_.dry_run ? "would " : "";
    const int32_t left = shape.records - r.records;
    const std::string stay = Grouped(left) + (left == 1 ? " record stays" : " records stay");
    switch (o_.command) {
      case Command::kDropLastRun:
        return verb + (o_.dry_run ? "remove " : "removed ") + RecordSpan(r.first, r.last) +
               ", the last run (" + NightName(r.day) + "): " + stay;
      case Command::kDropNight:
        return verb + (o_.dry_run ? "remove " : "removed ") + Grouped(r.records) +
               (r.records == 1 ? " record of " : " records of ") + NightName(o_.night) + ": " +
               stay;
      default: {
        std::string done;
        if (r.torn_tail) {
          done = verb + "cut " + Grouped(shape.torn_bytes) +
                 (shape.torn_bytes == 1 ? " byte" : " bytes") + " of a torn record after " +
                 RecordSpan(shape.records, shape.records);
        }
        if (r.cut_runs > 0) {
          done += done.empty() ? verb : " and ";
          done += std::string(o_.dry_run ? "remove " : "removed ") + Grouped(r.records) +
                  (r.records == 1 ? " record of " : " records of ") + Grouped(r.cut_runs) +
                  (r.cut_runs == 1 ? " run" : " runs") + " cut short and run again whole";
        }
        return done + ": " + stay;
      }
    }
  }

  int Change() {
    constexpr std::string_view kUnchanged = "; nothing changed";
    if (!o_.dry_run) {
      // As a run of quorvelt takes it: no run appends while the file is rewritten.
      HostError e = host_.LockBoard();
      if (e == HostError::kSharing) {
        return Fail("the board", "in use (a run holds its lock); try again when it is done" +
                                     std::string(kUnchanged));
      }
      if (e != HostError::kNone) return Fail("the board", Reason(e) + std::string(kUnchanged));
    }
    HostFile file(host_);
    HistoryShape shape;
    // No lock of our own on the history: the replacement refuses a file
    // another program holds locked, and would count ours as one.
    if (auto status = OpenHistory(&file, &shape, HostLock::kNone, kUnchanged)) return *status;
    Removal removal;
    if (auto status = Plan(file, shape, &removal)) return *status;
    if (o_.command == Command::kRepair && !removal.torn_tail && removal.cut_runs == 0) {
      out_.Add("Quorvelt.Dat ends in a whole record: nothing to repair");
      return Done(kHistoryOk);
    }
    if (o_.dry_run) {
      if (OutputRefusal r = RefusalOf(host_, kBackup, BackupNever()); r != OutputRefusal::kNone) {
        return Fail(kBackup, Reason(r) + std::string(kUnchanged));
      }
      out_.Add(Outcome(shape, removal));
      out_.Add("would keep the history as it is now in Quorvelt.Bak");
      return Done(kHistoryOk);
    }
    // Both outputs are begun before a byte is written: a refusal of either
    // leaves everything as it was.
    std::unique_ptr<HostReplacement> backup, next;
    if (auto status = BeginBackup(&backup)) return *status;
    // The history is the one own file its replacement may be.
    if (auto status = Begin(kHistoryFile, HistoryNever(), &next)) return *status;
    if (auto status = Backup(file, std::move(backup))) return *status;
    if (auto status = Rewrite(file, shape, removal, std::move(next))) return *status;
    // Told once it is so: a change that failed says "nothing changed" alone.
    out_.Add(Outcome(shape, removal));
    out_.Add("the history as it was is in Quorvelt.Bak");
    // Status 1 says the history is as it was, and a script may try again:
    // a change that is made says so even when its report cannot be shown.
    if (const Status& written = out_.Flush(); !written.ok() && !ReaderGone(written)) {
      (void)err_.Write("quorvelt-history: standard output: " + OutputFailureText(written, true) +
                       "; the change is made (the history as it was is in Quorvelt.Bak)\n");
      return kHistoryOk;
    }
    return Done(kHistoryOk);
  }

  // The board's own files, by the rules every output of the programs
  // follows: the backup is none of them, the history none but itself.
  std::vector<std::string> BackupNever() {
    DosFiles files(host_);
    return BoardFiles(files, std::string(kConfigFile));
  }
  std::vector<std::string> HistoryNever() {
    std::vector<std::string> never = BackupNever();
    std::erase(never, std::string(kHistoryFile));
    return never;
  }

  // Quorvelt.Bak by the shared rules; a status to end with when refused.
  std::optional<int> BeginBackup(std::unique_ptr<HostReplacement>* backup) {
    constexpr std::string_view kUnchanged = "; nothing changed";
    // The backup is made afresh: a link under its name (one the board's user
    // planted, say) is never written through to a file elsewhere. Opened
    // without following, a link in this folder is the only "path not found".
    HostFile probe(host_);
    if (host_.Open(kBackup, HostAccess::kRead, HostLock::kNone, HostLinks::kRefuse, probe.out()) ==
        HostError::kPathNotFound) {
      return Fail(kBackup, "a link, not a regular file" + std::string(kUnchanged));
    }
    if (HostError closed = probe.Close(); closed != HostError::kNone) {
      return Fail(kBackup, Reason(closed) + std::string(kUnchanged));
    }
    return Begin(kBackup, BackupNever(), backup);
  }

  // `name` begun by the rules every output follows; a status to end with
  // when it is refused or cannot begin.
  std::optional<int> Begin(std::string_view name, const std::vector<std::string>& never,
                           std::unique_ptr<HostReplacement>* replacement) {
    constexpr std::string_view kUnchanged = "; nothing changed";
    BegunOutput begun = BeginOutput(host_, name, never);
    if (begun.refusal != OutputRefusal::kNone) {
      return Fail(name, Reason(begun.refusal) + std::string(kUnchanged));
    }
    if (!begun.replacement.ok()) {
      // Said as of the history itself: a FIFO or a directory is no file to keep it in.
      const Status failed = begun.replacement.status();
      HostFileInfo info;
      const bool odd = failed.cause() == HostError::kAccessDenied &&
                       host_.Info(name, &info) == HostError::kNone && info.exists && !info.regular;
      return Fail(name, (odd ? "not a regular file" : Reason(failed)) + std::string(kUnchanged));
    }
    *replacement = std::move(begun.replacement).value();
    return std::nullopt;
  }

  // Quorvelt.Bak becomes a copy of the history, replaced whole.
  std::optional<int> Backup(HostFile& file, std::unique_ptr<HostReplacement> backup) {
    constexpr std::string_view kUnchanged = "; nothing changed";
    HostError e = backup->CopyFrom(file.fd());
    if (e == HostError::kNone) e = backup->Commit(file.fd());
    if (e != HostError::kNone) return Fail(kBackup, Reason(e) + std::string(kUnchanged));
    return std::nullopt;
  }

  // The history replaced whole by the records it keeps.
  std::optional<int> Rewrite(HostFile& file, const HistoryShape& shape, const Removal& removal,
                             std::unique_ptr<HostReplacement> next) {
    const std::string kept = "; the history is as it was (a copy is in Quorvelt.Bak)";
    HostError e = HostError::kNone;
    std::string block;
    block.reserve(kRecordsPerBlock * DayTotals::kSize);
    HostError written = HostError::kNone;
    // A run's records wait, a run behind, until the run after them is read,
    // so each run is kept or left out whole with the one after it known. A
    // run holds a record per node at most (65,536), so the wait is bounded.
    std::string run_bytes, held_bytes;
    BlockPairs pairs([&](const RunBlock& b, const RunBlock* after) {
      if (!Keeps(b, after, removal) || written != HostError::kNone) return;
      block += held_bytes;
      if (block.size() < kRecordsPerBlock * DayTotals::kSize) return;
      written = next->Write(block);
      block.clear();
    });
    RunSplitter runs([&](const RunBlock& b) {
      pairs.Add(b);  // hands on the run before it, whose bytes are held
      held_bytes.swap(run_bytes);
      run_bytes.clear();
    });
    e = ForEachRecord(host_, file.fd(), shape, [&](int32_t, const DayTotals& t, const char* bytes) {
      runs.Add(t);  // ends the run in hand when this record begins the next
      run_bytes.append(bytes, DayTotals::kSize);
    });
    if (e == HostError::kNone) {
      runs.Finish();
      pairs.Finish();
      e = written;
    }
    if (e == HostError::kNone && !block.empty()) e = next->Write(block);
    // Closed before the rename: a host may not replace a file held open.
    if (HostError closed = file.Close(); e == HostError::kNone) e = closed;
    if (e == HostError::kNone) e = next->Commit(-1);
    if (e != HostError::kNone) return Fail(kHistoryFile, Reason(e) + kept);
    return std::nullopt;
  }

  const Options& o_;
  Host& host_;
  Lines out_;
  TextOutput& err_;
};

}  // namespace

int RunHistoryTool(const std::vector<std::string>& arguments, Host& host, TextOutput& out,
                   TextOutput& err) {
  const Result<Options, Usage> options = Parse(arguments);
  if (!options.ok()) {
    (void)err.Write("quorvelt-history: " + UsageText(options.status()) +
                    " (--help shows the usage)\n");
    return kHistoryUsage;
  }
  if (options->help) return WriteAskedText("quorvelt-history", kUsage, out, err);
  if (options->version) {
    return WriteAskedText("quorvelt-history", "quorvelt-history " + std::string(kVersion) + "\n",
                          out, err);
  }
  return Tool(*options, host, out, err).Run();
}

}  // namespace quorvelt
