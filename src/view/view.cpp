/*
 * Shows one display file on the terminal, as a PNG picture or as a web page. The command line is
 * parsed into options, the input is opened, the outputs asked for are begun, and the file is read
 * in blocks whose rows go to each output as they are laid out. Outputs are committed only after
 * the whole reading succeeded. A failed output is marked and passed over while the others go on;
 * failures set the exit status that the run returns at its end.
 */
#include "view/view.h"

#include <cstdlib>
#include <memory>

#include "base/version.h"
#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/output_file.h"
#include "settings/board_file_names.h"
#include "settings/board_files.h"
#include "view/display.h"

namespace quorvelt {

namespace {

// The 1000 lines and 64 MiB here are plain words, not built from kMostPictureRows and
// kMostDisplayBytes, so a changed limit needs them changed too.
constexpr const char* kUsage =
    "usage: quorvelt-view [--png FILE] [--html FILE] [--plain] [--top N] DISPLAY-FILE\n"
    "Shows a PCBoard display file (such as the Quorvelt bulletin) with its @X colours:\n"
    "on the terminal in colour (plain text when the output is not a terminal or with\n"
    "--plain), as an 80-column PC screen picture (--png, at most 1000 lines) or as a\n"
    "web page (--html); a FILE of - is standard output. --top N shows only the first\n"
    "N lines on the terminal. Display files of up to 64 MiB are read.\n";

constexpr size_t kReadBlock = 128 * 1024;
// Rows gathered for the web page or the terminal are handed to the file once they reach this many
// bytes, which saves a write per row.
constexpr size_t kWriteAt = 64 * 1024;

// An empty name means that output was not asked for, and "-" means standard output. The default
// `top` is no limit.
struct Options {
  std::string png, html, input;
  bool plain = false;
  size_t top = SIZE_MAX;
  bool help = false, version = false;
};

// What the viewer tells on standard error when something fails, as a value
// until it is told: the reason, and the word or the file it concerns.
enum class ViewReason : uint8_t {
  kNone,
  // A wrong command line (`word` the option or the argument), told with the usage.
  kNeedsFileName,
  kTopNeedsNumber,
  kUnknownOption,
  kSecondDisplayFile,
  kNoDisplayFile,
  kTwoStandardOutputs,
  // A file, `word` its name.
  kIsDirectory,
  kNotRegularFile,
  kTooLarge,
  kDos,         // `status`, in DOS's words
  kOutputFile,  // `status`, as an output file's failure is told
  kStandardOutput,
  kPicture,  // `picture`
};

// A default value is success. Which of `word`, `status` and `picture` carry meaning depends on the
// reason.
struct ViewFailure {
  ViewReason reason = ViewReason::kNone;
  std::string word;
  Status status;
  PictureFailure picture;
  bool ok() const { return reason == ViewReason::kNone; }
  // Rests on the order of the enumerators: a new command-line reason must stand between
  // kNeedsFileName and kIsDirectory to be told with the usage.
  bool usage() const {
    return reason >= ViewReason::kNeedsFileName && reason < ViewReason::kIsDirectory;
  }
};

// The bytes the viewer writes on standard error for `f`.
std::string ViewFailureText(const ViewFailure& f, const PictureDrawer& picture) {
  std::string text;
  switch (f.reason) {
    case ViewReason::kNone:
      return "";
    case ViewReason::kNeedsFileName:
      text = "option '" + f.word + "' needs a file name";
      break;
    case ViewReason::kTopNeedsNumber:
      text = "option '--top' needs a number of lines";
      break;
    case ViewReason::kUnknownOption:
      text = "unknown option '" + f.word + "'";
      break;
    case ViewReason::kSecondDisplayFile:
      text = "one display file only ('" + f.word + "' is a second)";
      break;
    case ViewReason::kNoDisplayFile:
      text = "no display file named";
      break;
    case ViewReason::kTwoStandardOutputs:
      text = "one output only can be '-' (standard output)";
      break;
    case ViewReason::kIsDirectory:
      text = f.word + ": is a directory";
      break;
    case ViewReason::kNotRegularFile:
      text = f.word + ": not a regular file";
      break;
    case ViewReason::kTooLarge:
      text = f.word + ": larger than 64 MiB";
      break;
    case ViewReason::kDos:
      text = f.word + ": " + std::string(DosErrorText(f.status.number()));
      break;
    case ViewReason::kOutputFile:
      text = f.word + ": " + OutputFailureText(f.status, false);
      break;
    case ViewReason::kStandardOutput:
      text = "standard output: " + OutputFailureText(f.status, true);
      break;
    case ViewReason::kPicture:
      text = f.word + ": " + picture.words(f.picture);
      break;
  }
  return "quorvelt-view: " + text + "\n" + (f.usage() ? kUsage : "");
}

ViewFailure Wrong(ViewReason reason, std::string word = "") {
  return {reason, std::move(word), {}, {}};
}

// Takes the arguments left to right and stops at the first fault, or at --help or --version:
// "--help --bad" shows the help, "--bad --help" fails. Options may follow the file name, and a
// repeated option keeps its last value.
Result<Options, ViewFailure> Parse(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--png" || arg == "--html") {
      // An empty name would be taken as no such output, the run as a success.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return Wrong(ViewReason::kNeedsFileName, arg);
      }
      (arg == "--png" ? o.png : o.html) = args[++i];
    } else if (arg == "--top") {
      // A missing number becomes an empty value, which the check below refuses.
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      char* end = nullptr;
      unsigned long long lines = std::strtoull(value.c_str(), &end, 10);
      // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge count, so
      // the first character must be a digit. "12x" is refused because the parse stops at the x; a
      // number too large comes back as the greatest value, in effect no limit.
      if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0') {
        return Wrong(ViewReason::kTopNeedsNumber);
      }
      o.top = lines > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(lines);
    } else if (arg == "--plain") {
      o.plain = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
      return o;
    } else if (arg == "--version") {
      o.version = true;
      return o;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      // A lone "-" is no option and falls through to be the display file's name.
      return Wrong(ViewReason::kUnknownOption, arg);
    } else if (o.input.empty()) {
      o.input = arg;
    } else {
      return Wrong(ViewReason::kSecondDisplayFile, arg);
    }
  }
  // Checked after the loop, since the file and both outputs may come in any order.
  if (o.input.empty()) return Wrong(ViewReason::kNoDisplayFile);
  if (o.png == "-" && o.html == "-") return Wrong(ViewReason::kTwoStandardOutputs);
  return o;
}

// Serves one run. An output pointer is null when that output was not asked for or could not be
// begun, so each use tests it first. The host is held by reference and must outlive the viewer.
class Viewer {
 public:
  Viewer(Options o, Host& host, bool colour, PictureDrawer draw)
      : o_(std::move(o)), host_(host), colour_(colour), draw_(draw) {}

  int Run() {
    int fd = -1;
    // The input is opened before any output is begun, so a missing display file leaves the outputs
    // untouched.
    if (ViewFailure opened = OpenInput(&fd); !opened.ok()) {
      Tell(opened);
      return 1;
    }
    // Names an output may not take: writing over the display file would destroy what is being
    // read.
    std::vector<std::string> never = {o_.input};
    if (!o_.png.empty()) png_ = Begin(o_.png, never);
    // Two outputs of one name would have the second over the first.
    if (!o_.html.empty()) {
      std::vector<std::string> not_png = never;
      if (!o_.png.empty()) not_png.push_back(o_.png);
      html_ = Begin(o_.html, not_png);
      if (html_) Send(html_, DisplayHtmlHead(o_.input));
    }
    // Depends on what was asked, not on what was begun: a picture that could not be begun does not
    // fall back to the terminal.
    if (o_.png.empty() && o_.html.empty()) terminal_ = Begin("-", never);
    const ViewFailure read = ReadInput(fd);
    (void)host_.Close(fd);  // only read from: its close cannot lose data
    // Returning here skips each Commit, so no half-read page or picture is put in place; rows
    // still gathered are dropped.
    if (!read.ok()) {
      Tell(read);
      return 1;
    }
    // Drawn only now because the renderer takes the art of all its rows at once.
    if (png_) FinishPicture();
    // After the rows still gathered, which Commit hands on.
    if (html_) html_->text += kDisplayHtmlTail;
    for (std::unique_ptr<Out>* out : {&png_, &html_, &terminal_}) {
      if (*out) Commit(**out);
    }
    // Told after the commits, so only for a picture that was really written. `rows_` counts past
    // the limit, which gives the total in the message.
    if (png_ && !png_->failed && rows_ > kMostPictureRows) {
      // Not a failure: what the picture leaves out.
      (void)host_.WriteStandard(HostStream::kError, "quorvelt-view: " + o_.png +
                                                        ": the picture shows the first " +
                                                        std::to_string(kMostPictureRows) + " of " +
                                                        std::to_string(rows_) + " lines\n");
    }
    // Comes before `status_`: a reader that went away decides the exit status even when another
    // output failed too.
    if (broken_pipe_) return kStatusBrokenPipe;
    return status_;
  }

 private:
  // One output in progress. For the picture, `text` holds ANSI art to be drawn, not bytes for the
  // file. Once `failed` is set, the output gets no more writes and no commit.
  struct Out {
    OutputFile file;
    std::string text;  // gathered rows not yet handed to the file
    bool failed = false;
  };

  // Every failure is told here, as it happens; the others' outputs go on.
  void Tell(const ViewFailure& failure) {
    (void)host_.WriteStandard(HostStream::kError, ViewFailureText(failure, draw_));
  }
  // The reasons the viewer finds itself, such as a directory, leave `cause` at none; their wording
  // does not use the status.
  ViewFailure InputFailure(ViewReason reason, HostError cause = HostError::kNone) {
    return {reason, o_.input, Status::Failure(DosFiles::NumberOf(cause), cause), {}};
  }

  ViewFailure OpenInput(int* fd) {
    HostFileInfo info;
    if (HostError e = host_.Info(o_.input, &info); e != HostError::kNone) {
      return InputFailure(ViewReason::kDos, e);
    }
    // Looked at before opening, since opening a named pipe to read can wait for a writer without
    // end.
    if (info.is_directory) return InputFailure(ViewReason::kIsDirectory);
    if (!info.regular) return InputFailure(ViewReason::kNotRegularFile);
    if (HostError e =
            host_.Open(o_.input, HostAccess::kRead, HostLock::kNone, HostLinks::kFollow, fd);
        e != HostError::kNone) {
      return InputFailure(ViewReason::kDos, e);
    }
    return {};
  }

  // `never` are the inputs; the board's files are never an output either.
  std::unique_ptr<Out> Begin(const std::string& name, const std::vector<std::string>& never) {
    auto out = std::unique_ptr<Out>(new Out{OutputFile(host_, name), {}, false});
    DosFiles files(host_);
    // The board's own file names are gathered for this output's name and joined with the caller's
    // list; the output file is begun against both.
    std::vector<std::string> own = BoardFiles(files, std::string(kConfigFile), name);
    own.insert(own.end(), never.begin(), never.end());
    if (Status result = out->file.Begin(own); !result.ok()) {
      // The mark on `out` is lost with it, but the null result takes its place, and `status_` or
      // `broken_pipe_` keeps the failure for Run.
      Failed(*out, result);
      return nullptr;
    }
    return out;
  }

  void Failed(Out& out, Status result) {
    out.failed = true;
    const bool stream = out.file.ToStandardOutput();
    // Only standard output can lose its reader; that is not told, just remembered for the exit
    // status.
    if (stream && ReaderGone(result)) {
      broken_pipe_ = true;
      return;
    }
    Tell({stream ? ViewReason::kStandardOutput : ViewReason::kOutputFile,
          out.file.name(),
          result,
          {}});
    status_ = 1;
  }

  void Send(std::unique_ptr<Out>& out, std::string_view bytes) {
    // Keeps a failure from being told twice: after the first failed write, later bytes are
    // dropped.
    if (out->failed) return;
    if (Status result = out->file.Write(bytes); !result.ok()) Failed(*out, result);
  }

  // Writes the gathered text only when it has reached kWriteAt; what stays below that is left for
  // Commit.
  void Gathered(std::unique_ptr<Out>& out) {
    if (out->text.size() < kWriteAt) return;
    Send(out, out->text);
    out->text.clear();
  }

  // Writes the remaining text first, then commits. A failed write returns before the commit, so an
  // unfinished file does not replace the old one.
  void Commit(Out& out) {
    if (out.failed) return;
    if (!out.text.empty()) {
      if (Status result = out.file.Write(out.text); !result.ok()) return Failed(out, result);
    }
    if (Status result = out.file.Commit(); !result.ok()) Failed(out, result);
  }

  // Whether anything still wants rows.
  bool Wanted() const {
    // `top` limits the terminal alone. The picture wants rows even past those it shows, for the
    // count Run tells. With no output begun this is false at once and nothing is read.
    return png_ || html_ || (terminal_ && !terminal_->failed && rows_ < o_.top);
  }

  void Row(const DisplayRow& row) {
    // Counted first, so `rows_` is this row's number from 1 and the limits below compare with <=.
    ++rows_;
    if (png_ && rows_ <= kMostPictureRows) AppendAnsiArtRow(png_->text, row);
    if (html_ && !html_->failed) {
      AppendHtmlRow(html_->text, row);
      Gathered(html_);
    }
    // ReadInput asks Wanted only between blocks, so this test drops the surplus rows of the last
    // block: with --top 9, row 10 is laid out but not shown.
    if (terminal_ && !terminal_->failed && rows_ <= o_.top) {
      if (colour_ && !o_.plain) {
        AppendAnsiTerminalRow(terminal_->text, row);
      } else {
        AppendPlainTextRow(terminal_->text, row);
      }
      Gathered(terminal_);
    }
  }

  ViewFailure ReadInput(int fd) {
    DisplayReader reader([this](const DisplayRow& row) { Row(row); });
    std::vector<char> block(kReadBlock);
    int64_t offset = 0;
    // The reader has ended once it met Ctrl-Z; whatever follows in the file is not read on.
    while (!reader.ended() && Wanted()) {
      size_t got = 0;
      if (HostError e = host_.ReadAt(fd, offset, block.data(), block.size(), &got);
          e != HostError::kNone) {
        return InputFailure(ViewReason::kDos, e);
      }
      if (got == 0) break;
      offset += static_cast<int64_t>(got);
      // Counts the bytes read, not the file's stated size, so a larger file still shows if Ctrl-Z
      // or --top stops the reading early. A file of exactly the limit passes.
      if (offset > kMostDisplayBytes) {
        return InputFailure(ViewReason::kTooLarge);
      }
      reader.Feed(std::string_view(block.data(), got));
    }
    // Hands on a last row that has no line end; without it "AB" alone would show nothing.
    reader.Finish();
    return {};
  }

  void FinishPicture() {
    const Result<std::string, PictureFailure> picture = draw_.draw(png_->text);
    // The art must be gone before Commit, which would otherwise write it after the PNG bytes.
    png_->text.clear();
    if (!picture.ok()) {
      Tell({ViewReason::kPicture, o_.png, {}, picture.status()});
      // Makes Commit pass over this file, so an undrawn picture replaces nothing.
      png_->failed = true;
      status_ = 1;
      return;
    }
    Send(png_, *picture);
  }

  Options o_;
  Host& host_;
  bool colour_;
  PictureDrawer draw_;
  // Each is set once in Run; the terminal is begun only when neither of the others was asked for.
  std::unique_ptr<Out> png_, html_, terminal_;
  size_t rows_ = 0;
  int status_ = 0;
  bool broken_pipe_ = false;
};

}  // namespace

int RunView(const std::vector<std::string>& arguments, Host& host, bool colour,
            PictureDrawer draw) {
  Result<Options, ViewFailure> options = Parse(arguments);
  // A wrong command line ends with 2 before any file is touched, apart from the 1 of a failed run.
  if (!options.ok()) {
    (void)host.WriteStandard(HostStream::kError, ViewFailureText(options.status(), draw));
    return 2;
  }
  StandardStream out(host, HostStream::kOutput), err(host, HostStream::kError);
  // Help and version need no display file, and Parse returned as soon as it met one of them.
  if (options->help) return WriteAskedText("quorvelt-view", kUsage, out, err);
  if (options->version) {
    return WriteAskedText("quorvelt-view", "quorvelt-view " + std::string(kVersion) + "\n", out,
                          err);
  }
  return Viewer(std::move(options).value(), host, colour, draw).Run();
}

}  // namespace quorvelt
