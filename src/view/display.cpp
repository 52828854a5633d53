/*
 * Turns the bytes of a display file into rows of coloured cells and writes such rows as terminal
 * text, plain text, HTML or ANSI art. DisplayReader passes each byte through Take, which picks out
 * colour codes, and on to Put, which builds the current row and hands it to the sink. Its state
 * lasts between Feed calls, so Finish must be called once at the end to release a held partial
 * code and the last row. The row writers keep no state between rows, so they can serve as sinks or
 * run over a stored list.
 */
#include "view/display.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/terminal.h"

namespace quorvelt {

namespace {

// Returns -1 for anything but a hexadecimal digit, which Take uses to recognise a broken colour
// code.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr uint8_t kDefault = 7;
constexpr size_t kColumns = 80;

// The CGA palette, in DOS colour order.
constexpr const char* kRgb[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                  "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                  "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

std::string AnsiAttribute(uint8_t attribute, bool bright_as_bold) {
  std::string text;
  AppendAnsiAttribute(text, attribute,
                      bright_as_bold ? AnsiBright::kBold : AnsiBright::kBrightColour);
  return text;
}

// Drops trailing blanks on a black background, whatever their foreground or blink bit. A blank
// with attribute 0x1F stays, since 0x1F & 0x70 is 0x10 and its blue shows; one with 0x0F goes.
size_t UsedLength(const DisplayRow& row) {
  size_t n = row.size();
  while (n > 0 && row[n - 1].character == ' ' && (row[n - 1].attribute & 0x70) == 0) --n;
  return n;
}

}  // namespace

void DisplayReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (ended_) return;
    Take(static_cast<uint8_t>(c));
  }
}

// held_size_ is the state: how many bytes of a possible code have been seen. For "@X1F" the first
// three are held, and the F completes 1 * 16 + 15 = 0x1F.
void DisplayReader::Take(uint8_t c) {
  const char ch = static_cast<char>(c);
  switch (held_size_) {
    case 0:
      if (ch == '@') {
        held_[held_size_++] = c;
        return;
      }
      Put(c);
      return;
    case 1:
      if (ch == 'X' || ch == 'x') {
        held_[held_size_++] = c;
        return;
      }
      break;
    case 2:
      if (HexValue(ch) >= 0) {
        held_[held_size_++] = c;
        return;
      }
      break;
    default:
      if (HexValue(ch) >= 0) {
        uint8_t code =
            static_cast<uint8_t>(HexValue(static_cast<char>(held_[2])) * 16 + HexValue(ch));
        held_size_ = 0;
        // FF and 00 are commands, so neither can be set as a colour. Restoring leaves saved_ as it
        // is, so it can be repeated; with nothing saved it gives the default 7.
        if (code == 0xFF) {
          saved_ = attribute_;
        } else if (code == 0x00) {
          attribute_ = saved_ >= 0 ? static_cast<uint8_t>(saved_) : kDefault;
        } else {
          attribute_ = code;
        }
        return;
      }
      break;
  }
  // No colour code after all: what was held is text, and this byte starts afresh.
  PutHeld();
  // With held_size_ now 0 this recurses only once. In "@@X07" the first "@" becomes text and the
  // second starts a real code.
  Take(c);
}

// Uses Put rather than Take, which would hold the "@" again. The size is cleared first so the
// reader is back in its starting state.
void DisplayReader::PutHeld() {
  const size_t held = held_size_;
  held_size_ = 0;
  for (size_t i = 0; i < held; ++i) Put(held_[i]);
}

void DisplayReader::Put(uint8_t c) {
  if (c == 26) {
    ended_ = true;
    return;
  }
  // Only the line feed ends a row; carriage returns are dropped wherever they stand.
  if (c == '\r') return;
  if (c == '\n') {
    sink_(row_);
    row_.clear();
    return;
  }
  // Wraps when the 81st character arrives, not after the 80th, so a line of exactly 80 characters
  // followed by a line end gives one row and no empty one.
  if (row_.size() == kColumns) {
    sink_(row_);
    row_.clear();
  }
  row_.push_back({c, attribute_});
}

// A file that stops inside a code, such as after "@X1", shows those bytes as text. A closing line
// feed adds no empty row, and later Feed calls are ignored.
void DisplayReader::Finish() {
  if (!ended_) PutHeld();
  held_size_ = 0;
  if (!row_.empty()) sink_(row_);
  row_.clear();
  ended_ = true;
}

std::vector<DisplayRow> LayOutDisplayFile(std::string_view bytes) {
  std::vector<DisplayRow> rows;
  DisplayReader reader([&rows](const DisplayRow& row) { rows.push_back(row); });
  reader.Feed(bytes);
  reader.Finish();
  return rows;
}

void AppendAnsiTerminalRow(std::string& out, const DisplayRow& row) {
  // -1 equals no attribute, so the first cell always writes its colour.
  int current = -1;
  for (size_t i = 0; i < UsedLength(row); ++i) {
    if (row[i].attribute != current) {
      current = row[i].attribute;
      out += AnsiAttribute(row[i].attribute, false);
    }
    AppendUtf8(out, Cp437ToUnicode(row[i].character));
  }
  // Resets before the line feed so a background colour does not spill past the row's end.
  out += "\x1b[0m\n";
}

// Trims blanks on any background, unlike UsedLength, as colour is not shown here.
void AppendPlainTextRow(std::string& out, const DisplayRow& row) {
  size_t n = row.size();
  while (n > 0 && row[n - 1].character == ' ') --n;
  for (size_t i = 0; i < n; ++i) AppendUtf8(out, Cp437ToUnicode(row[i].character));
  out += '\n';
}

std::string DisplayHtmlHead(std::string_view title) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  for (char c : title) AppendHtmlCharacter(out, static_cast<uint8_t>(c));
  out +=
      "</title>\n<style>\n"
      "body { background: #000; margin: 1em; }\n"
      "pre { font-family: 'DejaVu Sans Mono', 'Courier New', monospace; line-height: 1.15; "
      "margin: 0; }\n"
      "@keyframes blink { 50% { opacity: 0; } }\n.b { animation: blink 1s step-start infinite; }\n";
  // Makes one foreground and one background class per colour, named by a single hex digit, .f0 to
  // .ff and .g0 to .gf, which AppendHtmlRow refers to.
  for (int i = 0; i < 16; ++i) {
    char rule[80];
    std::snprintf(rule, sizeof rule, ".f%x { color: %s; }\n.g%x { background: %s; }\n", i, kRgb[i],
                  i, kRgb[i]);
    out += rule;
  }
  out += "</style></head>\n<body><pre>";
  return out;
}

// Opens a span only where the attribute changes and closes the last one within the row. Attribute
// 0x9E gives the classes "fe g1 b": foreground 14, background 1, and blinking from the top bit.
// Trailing blanks are kept.
void AppendHtmlRow(std::string& out, const DisplayRow& row) {
  int current = -1;
  for (size_t i = 0; i < row.size(); ++i) {
    const DisplayCell& cell = row[i];
    if (cell.attribute != current) {
      if (current >= 0) out += "</span>";
      current = cell.attribute;
      char span[48];
      std::snprintf(span, sizeof span, "<span class=\"f%x g%x%s\">", cell.attribute & 15,
                    (cell.attribute >> 4) & 7, cell.attribute & 0x80 ? " b" : "");
      out += span;
    }
    AppendHtmlCharacter(out, cell.character);
  }
  if (current >= 0) out += "</span>";
  out += '\n';
}

void AppendAnsiArtRow(std::string& out, const DisplayRow& row) {
  int current = -1;
  // The line end below depends on this trimmed length: an 80-cell row ending in a black blank
  // counts as 79 and still needs its CR LF.
  size_t n = UsedLength(row);
  for (size_t i = 0; i < n; ++i) {
    if (row[i].attribute != current) {
      current = row[i].attribute;
      out += AnsiAttribute(row[i].attribute, true);
    }
    uint8_t c = row[i].character;
    // Control bytes would be taken as commands; show them as blanks.
    out += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
  }
  out += "\x1b[0m";
  // A full row wraps by itself.
  if (n < kColumns) out += "\r\n";
}

std::string DisplayAsAnsiTerminal(const std::vector<DisplayRow>& rows) {
  std::string out;
  for (const DisplayRow& row : rows) AppendAnsiTerminalRow(out, row);
  return out;
}

std::string DisplayAsPlainText(const std::vector<DisplayRow>& rows) {
  std::string out;
  for (const DisplayRow& row : rows) AppendPlainTextRow(out, row);
  return out;
}

std::string DisplayAsHtml(const std::vector<DisplayRow>& rows, std::string_view title) {
  std::string out = DisplayHtmlHead(title);
  for (const DisplayRow& row : rows) AppendHtmlRow(out, row);
  out += kDisplayHtmlTail;
  return out;
}

std::string DisplayAsAnsiArt(const std::vector<DisplayRow>& rows) {
  std::string out;
  for (const DisplayRow& row : rows) AppendAnsiArtRow(out, row);
  return out;
}

}  // namespace quorvelt
