#include "view/display.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/terminal.h"

namespace quorvelt {

namespace {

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

size_t UsedLength(const DisplayRow& row) {
  size_t n = row.size();
  while (n > 0 && row[n - 1].character == ' ' && (row[n - 1].attribute & 0x70) == 0) --n;
  return n;
}

}  // namespace

std::vector<DisplayRow> LayOutDisplayFile(std::string_view bytes) {
  std::vector<DisplayRow> rows(1);
  uint8_t attribute = kDefault;
  int saved = -1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == 26) break;
    if (c == '@' && i + 3 < bytes.size() && (bytes[i + 1] == 'X' || bytes[i + 1] == 'x')) {
      int high = HexValue(bytes[i + 2]), low = HexValue(bytes[i + 3]);
      if (high >= 0 && low >= 0) {
        uint8_t code = static_cast<uint8_t>(high * 16 + low);
        if (code == 0xFF) {
          saved = attribute;
        } else if (code == 0x00) {
          attribute = saved >= 0 ? static_cast<uint8_t>(saved) : kDefault;
        } else {
          attribute = code;
        }
        i += 3;
        continue;
      }
    }
    if (c == '\r') continue;
    if (c == '\n') {
      rows.emplace_back();
      continue;
    }
    if (rows.back().size() == kColumns) rows.emplace_back();
    rows.back().push_back({static_cast<uint8_t>(c), attribute});
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string DisplayAsAnsiTerminal(const std::vector<DisplayRow>& rows) {
  std::string out;
  for (const DisplayRow& row : rows) {
    int current = -1;
    for (size_t i = 0; i < UsedLength(row); ++i) {
      if (row[i].attribute != current) {
        current = row[i].attribute;
        out += AnsiAttribute(row[i].attribute, false);
      }
      AppendUtf8(out, Cp437ToUnicode(row[i].character));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string DisplayAsPlainText(const std::vector<DisplayRow>& rows) {
  std::string out;
  for (const DisplayRow& row : rows) {
    size_t n = row.size();
    while (n > 0 && row[n - 1].character == ' ') --n;
    for (size_t i = 0; i < n; ++i) AppendUtf8(out, Cp437ToUnicode(row[i].character));
    out += '\n';
  }
  return out;
}

std::string DisplayAsHtml(const std::vector<DisplayRow>& rows, std::string_view title) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  for (char c : title) AppendHtmlCharacter(out, static_cast<uint8_t>(c));
  out +=
      "</title>\n<style>\n"
      "body { background: #000; margin: 1em; }\n"
      "pre { font-family: 'DejaVu Sans Mono', 'Courier New', monospace; line-height: 1.15; "
      "margin: 0; }\n"
      "@keyframes blink { 50% { opacity: 0; } }\n.b { animation: blink 1s step-start infinite; }\n";
  for (int i = 0; i < 16; ++i) {
    char rule[80];
    std::snprintf(rule, sizeof rule, ".f%x { color: %s; }\n.g%x { background: %s; }\n", i, kRgb[i],
                  i, kRgb[i]);
    out += rule;
  }
  out += "</style></head>\n<body><pre>";
  for (const DisplayRow& row : rows) {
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
  out += "</pre></body></html>\n";
  return out;
}

std::string DisplayAsAnsiArt(const std::vector<DisplayRow>& rows) {
  std::string out;
  for (const DisplayRow& row : rows) {
    int current = -1;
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
  return out;
}

}  // namespace quorvelt
