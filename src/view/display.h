// A PCBoard display file, such as the bulletin, laid out as callers see
// it: "@Xbf" colour codes, code page 437 text, CR LF line ends, 80 columns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorvelt {

struct DisplayCell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
};

using DisplayRow = std::vector<DisplayCell>;  // at most 80 cells

// "@X" and two hexadecimal digits (either case) set the attribute
// (background digit first, foreground second; 8 to F blink or brighten);
// "@XFF" saves the current attribute and "@X00" restores the saved one.
// A Ctrl-Z ends the file; lines wrap at 80 columns.
//
// The file comes in pieces as it is read, cut anywhere (inside a colour
// code too); each row goes to the sink once it is whole, so memory holds
// one row whatever the file's size.
class DisplayReader {
 public:
  using RowSink = std::function<void(const DisplayRow&)>;
  explicit DisplayReader(RowSink sink) : sink_(std::move(sink)) {}
  void Feed(std::string_view bytes);
  // The end of the file: what is held is laid out, the last row handed on.
  void Finish();
  // A Ctrl-Z was met: nothing after it counts.
  bool ended() const { return ended_; }

 private:
  void Take(uint8_t c);
  void Put(uint8_t c);
  void PutHeld();

  RowSink sink_;
  DisplayRow row_;
  uint8_t attribute_ = 7;
  int saved_ = -1;
  uint8_t held_[3] = {};  // the start of a colour code: "@", "X", a digit
  size_t held_size_ = 0;
  bool ended_ = false;
};

// The whole file at once, for tests and small files.
std::vector<DisplayRow> LayOutDisplayFile(std::string_view bytes);

// One row each, as the renderings below put them.
void AppendAnsiTerminalRow(std::string& out, const DisplayRow& row);
void AppendPlainTextRow(std::string& out, const DisplayRow& row);
void AppendHtmlRow(std::string& out, const DisplayRow& row);
void AppendAnsiArtRow(std::string& out, const DisplayRow& row);
// The web page before its rows and after them.
std::string DisplayHtmlHead(std::string_view title);
constexpr std::string_view kDisplayHtmlTail = "</pre></body></html>\n";

// The rows for a terminal: ANSI colours (as the main program's screen), UTF-8.
std::string DisplayAsAnsiTerminal(const std::vector<DisplayRow>& rows);
// The text alone, UTF-8, trailing blanks removed.
std::string DisplayAsPlainText(const std::vector<DisplayRow>& rows);
// One self-contained HTML page with the colours as CSS.
std::string DisplayAsHtml(const std::vector<DisplayRow>& rows, std::string_view title);
// ANSI art: code page 437 bytes with escape sequences, for a PC-font renderer.
std::string DisplayAsAnsiArt(const std::vector<DisplayRow>& rows);

// The picture shows at most this many text rows (16 pixels each): a larger
// one takes minutes and gigabytes to draw.
constexpr size_t kMostPictureRows = 1000;
// The viewer reads display files up to this size (about 750,000 days of
// bulletin rows); what is not a regular file is refused.
constexpr int64_t kMostDisplayBytes = 64 * 1024 * 1024;

// Why no picture was drawn: the renderer would not start, or it drew none,
// with its own error number (0 when it gave none).
struct PictureFailure {
  enum class Kind : uint8_t { kNone, kCannotStart, kNotDrawn };
  Kind kind = Kind::kNone;
  uint8_t renderer_error = 0;
  bool ok() const { return kind == Kind::kNone; }
};
// The renderer's words for it, or the viewer's where the renderer has none.
std::string PictureFailureText(PictureFailure failure);

// Draws ANSI art (DisplayAsAnsiArt's, at most kMostPictureRows rows) as a
// PNG with an 80-column PC font; empty art is an empty picture.
Result<std::string, PictureFailure> DrawDisplayPng(std::string_view art);

}  // namespace quorvelt
