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

constexpr const char* kUsage =
    "usage: quorvelt-view [--png FILE] [--html FILE] [--plain] [--top N] DISPLAY-FILE\n"
    "Shows a PCBoard display file (such as the Quorvelt bulletin) with its @X colours:\n"
    "on the terminal in colour (plain text when the output is not a terminal or with\n"
    "--plain), as an 80-column PC screen picture (--png, at most 1000 lines) or as a\n"
    "web page (--html); a FILE of - is standard output. --top N shows only the first\n"
    "N lines on the terminal. Display files of up to 64 MiB are read.\n";

constexpr size_t kReadBlock = 128 * 1024;
constexpr size_t kWriteAt = 64 * 1024;

struct Options {
  std::string png, html, input;
  bool plain = false;
  size_t top = SIZE_MAX;
  bool help = false, version = false;
};

// The reason a command line is wrong, empty when it is right.
std::string Parse(const std::vector<std::string>& args, Options* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--png" || arg == "--html") {
      if (i + 1 >= args.size()) return "option '" + arg + "' needs a file name";
      (arg == "--png" ? o->png : o->html) = args[++i];
    } else if (arg == "--top") {
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      char* end = nullptr;
      unsigned long long lines = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0') {
        return "option '--top' needs a number of lines";
      }
      o->top = lines > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(lines);
    } else if (arg == "--plain") {
      o->plain = true;
    } else if (arg == "--help" || arg == "-h") {
      o->help = true;
      return "";
    } else if (arg == "--version") {
      o->version = true;
      return "";
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return "unknown option '" + arg + "'";
    } else if (o->input.empty()) {
      o->input = arg;
    } else {
      return "one display file only ('" + arg + "' is a second)";
    }
  }
  if (o->input.empty()) return "no display file named";
  if (o->png == "-" && o->html == "-") return "one output only can be '-' (standard output)";
  return "";
}

class Viewer {
 public:
  Viewer(Options o, Host& host, bool colour, PictureDrawer draw)
      : o_(std::move(o)), host_(host), colour_(colour), draw_(draw) {}

  int Run() {
    int fd = -1;
    if (!OpenInput(&fd)) return 1;
    std::vector<std::string> never = {o_.input};
    if (!o_.png.empty()) png_ = Begin(o_.png, never);
    // Two outputs of one name would have the second over the first.
    if (!o_.html.empty()) {
      std::vector<std::string> not_png = never;
      if (!o_.png.empty()) not_png.push_back(o_.png);
      html_ = Begin(o_.html, not_png);
      if (html_) Send(html_, DisplayHtmlHead(o_.input));
    }
    if (o_.png.empty() && o_.html.empty()) terminal_ = Begin("-", never);
    const bool read = ReadInput(fd);
    (void)host_.Close(fd);  // only read from: its close cannot lose data
    if (!read) return 1;
    if (png_) FinishPicture();
    if (html_) Send(html_, kDisplayHtmlTail);
    for (std::unique_ptr<Out>* out : {&png_, &html_, &terminal_}) {
      if (*out) Commit(**out);
    }
    if (png_ && !png_->failed && rows_ > kMostPictureRows) {
      Say(o_.png, "the picture shows the first " + std::to_string(kMostPictureRows) + " of " +
                      std::to_string(rows_) + " lines");
    }
    if (broken_pipe_) return kStatusBrokenPipe;
    return status_;
  }

 private:
  struct Out {
    OutputFile file;
    std::string text;  // gathered rows not yet handed to the file
    bool failed = false;
  };

  void Say(const std::string& name, const std::string& reason) {
    (void)host_.WriteStandard(HostStream::kError, "quorvelt-view: " + name + ": " + reason + "\n");
  }

  bool OpenInput(int* fd) {
    HostFileInfo info;
    HostError error = host_.Info(o_.input, &info);
    std::string reason;
    if (error != HostError::kNone) {
      reason = DosErrorText(DosFiles::NumberOf(error));
    } else if (info.is_directory) {
      reason = "is a directory";
    } else if (!info.regular) {
      reason = "not a regular file";
    } else if (HostError e =
                   host_.Open(o_.input, HostAccess::kRead, HostLock::kNone, HostLinks::kFollow, fd);
               e != HostError::kNone) {
      reason = DosErrorText(DosFiles::NumberOf(e));
    }
    if (reason.empty()) return true;
    Say(o_.input, reason);
    return false;
  }

  // `never` are the inputs; the board's files are never an output either.
  std::unique_ptr<Out> Begin(const std::string& name, const std::vector<std::string>& never) {
    auto out = std::unique_ptr<Out>(new Out{OutputFile(host_, name), {}, false});
    DosFiles files(host_);
    std::vector<std::string> own = BoardFiles(files, std::string(kConfigFile), name);
    own.insert(own.end(), never.begin(), never.end());
    if (Status result = out->file.Begin(own); !result.ok()) {
      Failed(*out, result);
      return nullptr;
    }
    return out;
  }

  void Failed(Out& out, Status result) {
    out.failed = true;
    const bool stream = out.file.ToStandardOutput();
    if (stream && ReaderGone(result)) {
      broken_pipe_ = true;
      return;
    }
    Say(stream ? "standard output" : out.file.name(), OutputFailureText(result, stream));
    status_ = 1;
  }

  void Send(std::unique_ptr<Out>& out, std::string_view bytes) {
    if (out->failed) return;
    if (Status result = out->file.Write(bytes); !result.ok()) Failed(*out, result);
  }

  void Gathered(std::unique_ptr<Out>& out) {
    if (out->text.size() < kWriteAt) return;
    Send(out, out->text);
    out->text.clear();
  }

  void Commit(Out& out) {
    if (out.failed) return;
    if (!out.text.empty()) {
      if (Status result = out.file.Write(out.text); !result.ok()) return Failed(out, result);
    }
    if (Status result = out.file.Commit(); !result.ok()) Failed(out, result);
  }

  // Whether anything still wants rows.
  bool Wanted() const {
    return png_ || html_ || (terminal_ && !terminal_->failed && rows_ < o_.top);
  }

  void Row(const DisplayRow& row) {
    ++rows_;
    if (png_ && rows_ <= kMostPictureRows) AppendAnsiArtRow(png_->text, row);
    if (html_ && !html_->failed) {
      AppendHtmlRow(html_->text, row);
      Gathered(html_);
    }
    if (terminal_ && !terminal_->failed && rows_ <= o_.top) {
      if (colour_ && !o_.plain) {
        AppendAnsiTerminalRow(terminal_->text, row);
      } else {
        AppendPlainTextRow(terminal_->text, row);
      }
      Gathered(terminal_);
    }
  }

  bool ReadInput(int fd) {
    DisplayReader reader([this](const DisplayRow& row) { Row(row); });
    std::vector<char> block(kReadBlock);
    int64_t offset = 0;
    while (!reader.ended() && Wanted()) {
      size_t got = 0;
      if (HostError e = host_.ReadAt(fd, offset, block.data(), block.size(), &got);
          e != HostError::kNone) {
        Say(o_.input, std::string(DosErrorText(DosFiles::NumberOf(e))));
        return false;
      }
      if (got == 0) break;
      offset += static_cast<int64_t>(got);
      if (offset > kMostDisplayBytes) {
        Say(o_.input, "larger than 64 MiB");
        return false;
      }
      reader.Feed(std::string_view(block.data(), got));
    }
    reader.Finish();
    return true;
  }

  void FinishPicture() {
    std::string picture;
    std::string error = draw_(png_->text, &picture);
    png_->text.clear();
    if (!error.empty()) {
      Say(o_.png, error);
      png_->failed = true;
      status_ = 1;
      return;
    }
    Send(png_, picture);
  }

  Options o_;
  Host& host_;
  bool colour_;
  PictureDrawer draw_;
  std::unique_ptr<Out> png_, html_, terminal_;
  size_t rows_ = 0;
  int status_ = 0;
  bool broken_pipe_ = false;
};

}  // namespace

int RunView(const std::vector<std::string>& arguments, Host& host, bool colour,
            PictureDrawer draw) {
  Options options;
  std::string problem = Parse(arguments, &options);
  auto say = [&host](HostStream stream, std::string_view text) {
    return host.WriteStandard(stream, text) == HostError::kNone ? 0 : 1;
  };
  if (options.help) return say(HostStream::kOutput, kUsage);
  if (options.version) {
    return say(HostStream::kOutput, "quorvelt-view " + std::string(kVersion) + "\n");
  }
  if (!problem.empty()) {
    (void)say(HostStream::kError, "quorvelt-view: " + problem + "\n" + kUsage);
    return 2;
  }
  return Viewer(std::move(options), host, colour, draw).Run();
}

}  // namespace quorvelt
