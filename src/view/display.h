// A PCBoard display file, such as the bulletin, laid out as callers see
// it: "@Xbf" colour codes, code page 437 text, CR LF line ends, 80 columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
std::vector<DisplayRow> LayOutDisplayFile(std::string_view bytes);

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

// Draws the first kMostPictureRows rows as a PNG with an 80-column PC font
// into `path` (the caller makes it a temporary); returns an error text,
// empty on success.
std::string WriteDisplayPng(const std::vector<DisplayRow>& rows, const std::string& path);

}  // namespace quorvelt
