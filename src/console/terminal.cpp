/*
 * Turns the screen's cells into bytes, either as plain UTF-8 text or as ANSI sequences for a live
 * terminal. LiveRenderer keeps a copy of the cells it last sent, and Draw sends just the cells
 * that differ from it, in one write per frame. Changed may skip a frame that comes too soon, so a
 * last change is certain to be drawn only by a later Flush or Finish.
 */
#include "console/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/cp437.h"

namespace quorvelt {

// A write may take only part of the bytes, so the rest is offered again until none is left. After
// a failure the remaining bytes are dropped, but later calls still try.
void FdOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Only the first failure is kept. A write that returns 0 sets no errno, so it needs a code
      // of its own.
      if (error_ == 0) error_ = n < 0 ? errno : ENOSPC;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string ScreenTranscript(const Screen& screen) {
  std::string out;
  size_t kept = 0;  // length of out up to the last non-empty row
  for (int row = 1; row <= Screen::kRows; ++row) {
    int last = 0;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      uint8_t c = screen.Char(row, column);
      if (c != ' ' && c != 0) last = column;
    }
    for (int column = 1; column <= last; ++column) {
      AppendUtf8(out, Cp437ToUnicode(screen.Char(row, column)));
    }
    out += '\n';
    if (last > 0) kept = out.size();
  }
  // Cuts the line feeds of the empty rows after the last used one; a blank screen gives an empty
  // string.
  out.resize(kept);
  return out;
}

int AnsiColor(int dos_color) {
  // DOS has blue in bit 0 and red in bit 2, ANSI the reverse, so the table swaps those bits: 1
  // becomes 4 and 6 becomes 3. The mask drops the bright bit, so 14 maps as 6 does.
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[dos_color & 7];
}

bool SmartTerminal(bool is_terminal, const char* term, const char* no_color) {
  if (!is_terminal || term == nullptr || *term == '\0') return false;
  if (std::string_view(term) == "dumb") return false;
  return no_color == nullptr || *no_color == '\0';
}

// Bits 0 to 3 are the foreground, 4 to 6 the background and 7 is blink. 0x9C gives "0;91;44;5" in
// bright colours and "0;1;5;31;44" in bold. The leading 0 clears whatever the previous attribute
// set.
void AppendAnsiAttribute(std::string& out, uint8_t attribute, AnsiBright bright) {
  const int fg = attribute & 15, bg = (attribute >> 4) & 7;
  const bool blink = (attribute & 0x80) != 0;
  char text[40];
  if (bright == AnsiBright::kBold) {
    std::snprintf(text, sizeof text, "\x1b[0;%s%s3%d;4%dm", fg & 8 ? "1;" : "", blink ? "5;" : "",
                  AnsiColor(fg), AnsiColor(bg));
  } else {
    std::snprintf(text, sizeof text, "\x1b[0;%d;%d%sm", (fg & 8 ? 90 : 30) + AnsiColor(fg),
                  40 + AnsiColor(bg), blink ? ";5" : "");
  }
  out += text;
}

LiveRenderer::LiveRenderer(TerminalOutput& output, Clock& clock) : output_(output), clock_(clock) {
  for (size_t i = 0; i < shown_.size(); i += 2) {
    shown_[i] = ' ';
    shown_[i + 1] = Screen::kDefaultAttribute;
  }
}

void LiveRenderer::Changed(const Screen& screen) {
  int64_t now = clock_.MonotonicMillis();
  // A skipped change is not lost: shown_ is updated only in Draw, so the next frame still finds
  // the difference.
  if (started_ && now - last_frame_ < kFrameMillis) return;
  Draw(screen);
}

void LiveRenderer::Flush(const Screen& screen) { Draw(screen); }

void LiveRenderer::Draw(const Screen& screen) {
  last_frame_ = clock_.MonotonicMillis();
  frame_.clear();
  if (!started_) {
    frame_ += "\x1b[0m\x1b[H\x1b[2J";
    started_ = true;
  }
  const auto& memory = screen.VideoMemory();
  // No attribute byte equals -1, so the first cell drawn in a frame sets its colours.
  int attribute = -1;
  int at_row = -1, at_column = -1;  // where the terminal's cursor stands
  char sequence[48];
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      size_t i = (static_cast<size_t>(row - 1) * Screen::kColumns + (column - 1)) * 2;
      bool unpainted = !window_painted_ && row <= Screen::kWindowRows;
      if (!unpainted && memory[i] == shown_[i] && memory[i + 1] == shown_[i + 1]) continue;
      // Neighbouring cells need no cursor move. After column 80 at_column is 81, which matches no
      // cell, so the next row is addressed outright and does not depend on how the terminal wraps.
      if (row != at_row || column != at_column) {
        std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
        frame_ += sequence;
      }
      if (memory[i + 1] != attribute) {
        attribute = memory[i + 1];
        AppendAnsiAttribute(frame_, static_cast<uint8_t>(attribute), AnsiBright::kBrightColour);
      }
      AppendUtf8(frame_, Cp437ToUnicode(memory[i]));
      shown_[i] = memory[i];
      shown_[i + 1] = memory[i + 1];
      at_row = row;
      at_column = column + 1;
    }
  }
  window_painted_ = true;
  // The model's cursor can stand at column 81 after a full row; the terminal is given column 80
  // then.
  std::snprintf(
      sequence, sizeof sequence, "\x1b[0m\x1b[%d;%dH", screen.CursorRow(),
      screen.CursorColumn() > Screen::kColumns ? Screen::kColumns : screen.CursorColumn());
  frame_ += sequence;
  output_.Write(frame_);
}

void LiveRenderer::Finish(const Screen& screen) {
  Draw(screen);
  int last = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      uint8_t c = screen.Char(row, column);
      // A blank cell with a colour of its own counts as used, unlike in ScreenTranscript.
      if ((c != ' ' && c != 0) || screen.Attribute(row, column) != Screen::kDefaultAttribute) {
        last = row;
      }
    }
  }
  char sequence[32];
  if (last >= Screen::kRows) {
    // No row of the model lies below 25, so a line feed makes the step down, scrolling a terminal
    // that is just 25 rows high.
    std::snprintf(sequence, sizeof sequence, "\x1b[0m\x1b[%d;1H\r\n", Screen::kRows);
  } else {
    std::snprintf(sequence, sizeof sequence, "\x1b[0m\x1b[%d;1H", last + 1);
  }
  output_.Write(sequence);
}

}  // namespace quorvelt
