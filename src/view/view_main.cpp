// quorvelt-view: shows a PCBoard display file, such as the bulletin, as the
// board's callers see it: on the terminal, as a PNG picture or as HTML.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "view/display.h"

namespace {

constexpr const char* kUsage =
    "usage: quorvelt-view [--png FILE] [--html FILE] [--plain] DISPLAY-FILE\n"
    "Shows a PCBoard display file (such as the Quorvelt bulletin) with its @X colours:\n"
    "on the terminal in colour (plain text when the output is not a terminal or with\n"
    "--plain), as an 80-column PC screen picture (--png) or as a web page (--html).\n";

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvelt;
  std::string png, html, input;
  bool plain = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--png" || arg == "--html") && i + 1 < argc) {
      (arg == "--png" ? png : html) = argv[++i];
    } else if (arg == "--plain") {
      plain = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("quorvelt-view 1.5");
      return 0;
    } else if (input.empty() && (arg.empty() || arg[0] != '-')) {
      input = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (input.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "quorvelt-view: cannot read %s\n", input.c_str());
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<DisplayRow> rows = LayOutDisplayFile(bytes);
  int status = 0;
  if (!png.empty()) {
    std::string error = WriteDisplayPng(rows, png);
    if (!error.empty()) {
      std::fprintf(stderr, "quorvelt-view: %s: %s\n", png.c_str(), error.c_str());
      status = 1;
    }
  }
  if (!html.empty() && !WriteFile(html, DisplayAsHtml(rows, input))) {
    std::fprintf(stderr, "quorvelt-view: cannot write %s\n", html.c_str());
    status = 1;
  }
  if (png.empty() && html.empty()) {
    std::string text =
        !plain && isatty(STDOUT_FILENO) ? DisplayAsAnsiTerminal(rows) : DisplayAsPlainText(rows);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return status;
}
