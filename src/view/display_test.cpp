/*
 * Checks how display-file bytes become rows of coloured cells, and how those rows read as plain
 * text, terminal codes, a web page and ANSI art. Bytes go through LayOutDisplayFile, and the rows
 * are compared cell by cell or handed to a rendering whose bytes or markup are looked for. The
 * whole-file layout is also the yardstick for DisplayReader, which gets the same bytes in pieces.
 */
#include "view/display.h"

#include <gtest/gtest.h>

namespace quorvelt {
namespace {

// Each cell as its character and two hex digits of attribute.
std::string Cells(const DisplayRow& row) {
  std::string out;
  char text[8];
  for (const DisplayCell& c : row) {
    std::snprintf(text, sizeof text, "%c%02x ", c.character, c.attribute);
    out += text;
  }
  // Drops the blank after the last cell, so A in 07 and B in 1e give "A07 B1e"; an empty row has
  // no blank to drop and stays "".
  if (!out.empty()) out.pop_back();
  return out;
}

// An @X code is two hex digits, background then foreground, and holds until the next code. The
// Ctrl-Z case splits its literal because \x1aB would be read as one escape.
TEST(DisplayFile, ColourCodesAndLines) {
  struct Case {
    const char* bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {"A@X1EB", {"A07 B1e"}},
      {"@x1eA@XfcB", {"A1e Bfc"}},                   // lower case, blink and bright
      {"@X0AA@XFF@X1CB@X00C", {"A0a B1c C0a"}},      // @XFF saves, @X00 restores it
      {"@X0AA@X00B", {"A0a B07"}},                   // nothing saved: the default
      {"@XZZ@X1", {"@07 X07 Z07 Z07 @07 X07 107"}},  // broken codes stand as they are
      {"AB\r\nCD\r\n", {"A07 B07", "C07 D07"}},
      {"A\x1a"
       "B",
       {"A07"}},  // Ctrl-Z ends the file
      {"@X1", {"@07 X07 107"}},
  };
  for (const Case& c : cases) {
    std::vector<DisplayRow> rows = LayOutDisplayFile(c.bytes);
    std::vector<std::string> got;
    for (const DisplayRow& row : rows) got.push_back(Cells(row));
    EXPECT_EQ(got, c.rows) << c.bytes;
  }
  std::vector<DisplayRow> wrapped = LayOutDisplayFile(std::string(85, 'x'));
  // 85 characters without a line end fill one row of 80 and leave 5. The count is asserted because
  // both rows are indexed next.
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_EQ(wrapped[0].size(), 80u);
  EXPECT_EQ(wrapped[1].size(), 5u);
}

TEST(DisplayFile, Renderings) {
  // 0xc4 is U+2500 in CP437. In 9E the 9 is blink plus background 1, and the E is yellow; PC
  // colour 1 is blue, which ANSI numbers 4, hence the 44 in both ANSI forms.
  std::vector<DisplayRow> rows = LayOutDisplayFile("@X0B\xc4@X9E<x>  \r\n");
  EXPECT_EQ(DisplayAsPlainText(rows), "\u2500<x>\n");
  EXPECT_EQ(DisplayAsAnsiTerminal(rows), "\x1b[0;96;40m\u2500\x1b[0;93;44;5m<x>  \x1b[0m\n");
  std::string html = DisplayAsHtml(rows, "STATS.BLT");
  EXPECT_NE(
      html.find("<span class=\"fb g0\">\u2500</span><span class=\"fe g1 b\">&lt;x&gt;  </span>"),
      std::string::npos);
  EXPECT_EQ(html.find("http"), std::string::npos);  // nothing fetched from a network
  EXPECT_EQ(DisplayAsAnsiArt(rows), "\x1b[0;1;36;40m\xc4\x1b[0;1;5;33;44m<x>  \x1b[0m\r\n");
}

TEST(DisplayFile, AWebPageOfOneLinePerRow) {
  std::vector<DisplayRow> rows = LayOutDisplayFile("@X0Fone\r\ntwo <&>\r\n\r\nfour\r\n");
  std::string html = DisplayAsHtml(rows, "A & B");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<title>A &amp; B</title>"), std::string::npos);
  size_t pre = html.find("<pre"), end = html.find("</pre>");
  ASSERT_NE(pre, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string body = html.substr(pre, end - pre);
  // Four rows, the empty one included, each end in one newline.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 4) << body;
  EXPECT_NE(body.find("two &lt;&amp;&gt;"), std::string::npos);
  EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

}  // namespace
}  // namespace quorvelt

namespace quorvelt {
namespace {

TEST(DisplayFile, PiecesCutAnywhereLayOutAsTheWholeFile) {
  const std::string bytes =
      "@X0FA B\r\n@x1e@XFFC@X4CD@X00E@X@X1\r\n\r\n" + std::string(170, 'w') + "@X0\x1atail";
  const std::vector<DisplayRow> whole = LayOutDisplayFile(bytes);
  // Three rows end in CR LF, and 170 w's wrap as 80, 80 and 10, the last with the broken @X0 after
  // it; nothing past Ctrl-Z counts.
  ASSERT_EQ(whole.size(), 6u);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    // The middle piece is 0 to 4 bytes long, so a four-byte code such as @X4C is also cut into
    // three parts, and pieces may be empty.
    for (size_t second = cut; second <= std::min(bytes.size(), cut + 4); ++second) {
      std::vector<DisplayRow> rows;
      DisplayReader reader([&rows](const DisplayRow& row) { rows.push_back(row); });
      reader.Feed(std::string_view(bytes).substr(0, cut));
      reader.Feed(std::string_view(bytes).substr(cut, second - cut));
      reader.Feed(std::string_view(bytes).substr(second));
      reader.Finish();
      ASSERT_EQ(rows.size(), whole.size()) << cut << " " << second;
      for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Cells(rows[i]), Cells(whole[i])) << cut << " " << second << " row " << i;
      }
    }
  }
}

TEST(DisplayFile, ALineEndingInABlankAndOneCharacterKeepsBoth) {
  const std::vector<DisplayRow> rows = LayOutDisplayFile("A B\r\n");
  EXPECT_EQ(DisplayAsPlainText(rows), "A B\n");
  EXPECT_EQ(DisplayAsAnsiTerminal(rows), "\x1b[0;37;40mA B\x1b[0m\n");
  EXPECT_EQ(DisplayAsAnsiArt(rows), "\x1b[0;37;40mA B\x1b[0m\r\n");
}

}  // namespace
}  // namespace quorvelt
