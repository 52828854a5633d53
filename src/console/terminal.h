// Showing the screen model to the sysop: live on a terminal, or as a
// transcript of the final screen when the output is a log or a pipe.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "console/screen.h"

namespace quorvelt {

class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // Failures are ignored: a closed console never stops the file work.
  virtual void Write(std::string_view bytes) = 0;
};

class FdOutput final : public TerminalOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;
  // The errno of the first write that failed (ENOSPC for one that took
  // nothing), 0 while every write went: for a text that was all the program
  // was asked for, where a failure is the program's.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Rows 1 to 25 as UTF-8, trailing blanks removed, empty rows at the end
// dropped, each row ending in a line feed.
std::string ScreenTranscript(const Screen& screen);

// The ANSI colour number for a DOS colour (DOS 1 is blue, ANSI 1 is red).
int AnsiColor(int dos_color);

// Whether output goes to a terminal that takes colours and cursor moves, the
// way mature command-line tools decide: a terminal whose TERM is set and not
// "dumb", with NO_COLOR unset (or empty). `term` and `no_color` may be null.
bool SmartTerminal(bool is_terminal, const char* term, const char* no_color);

// How a bright DOS foreground (8 to F) is asked for: a bright colour (90 to
// 97) for terminals, or bold for PC-font renderers of ANSI art.
enum class AnsiBright : uint8_t { kBrightColour, kBold };
// The one builder of the sequence that sets a DOS attribute, blink included.
void AppendAnsiAttribute(std::string& out, uint8_t attribute, AnsiBright bright);

// Draws changed cells with ANSI sequences, at most one frame per
// kFrameMillis, so that a flood of progress dots costs a bounded number of bytes.
class LiveRenderer final : public ScreenObserver {
 public:
  static constexpr int64_t kFrameMillis = 33;

  LiveRenderer(TerminalOutput& output, Clock& clock);
  void Changed(const Screen& screen) override;
  void Flush(const Screen& screen) override;
  // The final frame; leaves the terminal's cursor below the last used row
  // with attributes reset.
  void Finish(const Screen& screen);

 private:
  void Draw(const Screen& screen);

  TerminalOutput& output_;
  Clock& clock_;
  std::array<uint8_t, Screen::kRows * Screen::kColumns * 2> shown_{};
  bool started_ = false;
  // The first frame paints the whole text window in its DOS colours, so a
  // terminal's own default colours never show through blank cells.
  bool window_painted_ = false;
  int64_t last_frame_ = 0;
  std::string frame_;
};

}  // namespace quorvelt
