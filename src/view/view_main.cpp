// quorvelt-view: shows a PCBoard display file, such as the bulletin, as the
// board's callers see it: on the terminal, as a PNG picture or as HTML.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/version.h"
#include "console/terminal.h"
#include "dos/board_user.h"
#include "view/display.h"

namespace {

constexpr const char* kUsage =
    "usage: quorvelt-view [--png FILE] [--html FILE] [--plain] [--top N] DISPLAY-FILE\n"
    "Shows a PCBoard display file (such as the Quorvelt bulletin) with its @X colours:\n"
    "on the terminal in colour (plain text when the output is not a terminal or with\n"
    "--plain), as an 80-column PC screen picture (--png, at most 1000 lines) or as a\n"
    "web page (--html). --top N shows only the first N lines on the terminal.\n"
    "Display files of up to 64 MiB are read.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "quorvelt-view: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// Reads a regular file whole; an empty result with `error` set on failure.
std::string ReadDisplayFile(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *error = std::strerror(errno);
    return {};
  }
  std::string bytes;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
  } else if (st.st_size > quorvelt::kMostDisplayBytes) {
    *error = "larger than 64 MiB";
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
  if (!error->empty()) bytes.clear();
  return bytes;
}

// A temporary beside `path`, renamed over it only when whole: a failure
// never leaves a partial file over a good one.
std::string MakeTemporary(const std::string& path, std::string* error) {
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return {};
  }
  fchmod(fd, 0644);
  close(fd);
  return name.data();
}

bool Commit(const std::string& temp, const std::string& path, std::string* error) {
  if (rename(temp.c_str(), path.c_str()) == 0) return true;
  *error = std::strerror(errno);
  unlink(temp.c_str());
  return false;
}

std::string WriteHtml(const std::string& path, const std::string& html) {
  std::string error;
  std::string temp = MakeTemporary(path, &error);
  if (temp.empty()) return error;
  FILE* out = std::fopen(temp.c_str(), "wb");
  bool written = out != nullptr && std::fwrite(html.data(), 1, html.size(), out) == html.size();
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) {
    unlink(temp.c_str());
    return "cannot write";
  }
  Commit(temp, path, &error);
  return error;
}

std::string WritePng(const std::string& path, const std::vector<quorvelt::DisplayRow>& rows) {
  std::string error;
  std::string temp = MakeTemporary(path, &error);
  if (temp.empty()) return error;
  error = quorvelt::WriteDisplayPng(rows, temp);
  if (!error.empty()) {
    unlink(temp.c_str());
    return error;
  }
  Commit(temp, path, &error);
  return error;
}

int View(int argc, char** argv) {
  using namespace quorvelt;
  std::string png, html, input;
  bool plain = false;
  size_t top = SIZE_MAX;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--png" || arg == "--html") {
      if (i + 1 >= argc) return Usage("option '" + arg + "' needs a file name");
      (arg == "--png" ? png : html) = argv[++i];
    } else if (arg == "--top") {
      char* end = nullptr;
      long lines = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
      if (lines < 0 || end == nullptr || *end != '\0') {
        return Usage("option '--top' needs a number of lines");
      }
      top = static_cast<size_t>(lines);
      ++i;
    } else if (arg == "--plain") {
      plain = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("quorvelt-view %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage("unknown option '" + arg + "'");
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage("one display file only ('" + arg + "' is a second)");
    }
  }
  if (input.empty()) return Usage("no display file named");
  // Run by root in a board's folder, the viewer reads and writes as its owner.
  if (quorvelt::BoardUser user = quorvelt::WorkAsBoardUser("."); user.failed) {
    std::fprintf(stderr, "quorvelt-view: cannot work as the owner of this folder (%s)\n",
                 user.problem.c_str());
    return 1;
  }
  std::string error;
  std::string bytes = ReadDisplayFile(input, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "quorvelt-view: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  std::vector<DisplayRow> rows = LayOutDisplayFile(bytes);
  int status = 0;
  if (!png.empty()) {
    error = WritePng(png, rows);
    if (!error.empty()) {
      std::fprintf(stderr, "quorvelt-view: %s: %s\n", png.c_str(), error.c_str());
      status = 1;
    } else if (rows.size() > kMostPictureRows) {
      std::fprintf(stderr, "quorvelt-view: %s: the picture shows the first %zu of %zu lines\n",
                   png.c_str(), kMostPictureRows, rows.size());
    }
  }
  if (!html.empty()) {
    error = WriteHtml(html, DisplayAsHtml(rows, input));
    if (!error.empty()) {
      std::fprintf(stderr, "quorvelt-view: %s: %s\n", html.c_str(), error.c_str());
      status = 1;
    }
  }
  if (png.empty() && html.empty()) {
    if (rows.size() > top) rows.resize(top);
    std::string text =
        !plain && SmartTerminal(isatty(STDOUT_FILENO), getenv("TERM"), getenv("NO_COLOR"))
            ? DisplayAsAnsiTerminal(rows)
            : DisplayAsPlainText(rows);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      std::fprintf(stderr, "quorvelt-view: standard output: %s\n", std::strerror(errno));
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Never an abort: whatever goes wrong is said, with a failing status.
  try {
    return View(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvelt-view: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "quorvelt-view: unexpected failure\n");
  }
  return 1;
}
