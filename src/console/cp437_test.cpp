#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define QUORVELT_HAVE_ICONV 1
#endif

namespace quorvelt {
namespace {

#ifdef QUORVELT_HAVE_ICONV
// One byte of code page 437 as the system's converter gives it in UTF-8;
// empty when it cannot.
std::string Iconv437(iconv_t converter, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* from = in;
  char* to = out;
  size_t in_left = 1, out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &from, &in_left, &to, &out_left) == static_cast<size_t>(-1)) return "";
  return std::string(out, sizeof out - out_left);
}
#endif

// Every byte against the IBM code page 437 of the system's converter. Where
// that gives a control character (0 to 31, 127), a screen shows the code
// page's own glyph instead: a printable one, and no two bytes share a glyph
// but 0 and the blank.
TEST(Cp437, EveryByteIsTheStandardCharacter) {
#ifndef QUORVELT_HAVE_ICONV
  GTEST_SKIP() << "no iconv here to hold the standard table";
#else
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "this system's iconv has no CP437";
  }
  std::set<char32_t> glyphs;
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    const std::string standard = Iconv437(converter, byte);
    ASSERT_FALSE(standard.empty()) << "iconv refused byte " << b;
    const char32_t shown = Cp437ToUnicode(byte);
    const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    const bool control = standard.size() == 1 && (standard[0] < 0x20 || standard[0] == 0x7F);
    if (control) {
      EXPECT_EQ(standard, std::string(1, static_cast<char>(byte))) << "byte " << b;
      EXPECT_TRUE(b == 0 ? shown == U' ' : shown >= 0xA0) << "byte " << b;
    } else {
      EXPECT_EQ(utf8, standard) << "byte " << b << " (0x" << std::hex << b << ")";
    }
    if (b != 0) {
      EXPECT_TRUE(glyphs.insert(shown).second) << "byte " << b << " shares its glyph";
    }
  }
  iconv_close(converter);
#endif
}

// The viewer's page, the report's page and the chart escape alike: a code page
// 437 text converted on the way, a UTF-8 text passed through byte for byte.
TEST(Cp437, HtmlEscapesTheMarkupCharactersOnly) {
  struct Case {
    std::string text, from_cp437, from_utf8;
  };
  const Case cases[] = {
      {"A & B", "A &amp; B", "A &amp; B"},
      {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"'&amp;'", "'&amp;amp;'", "'&amp;amp;'"},
      {"\xC4\xB3", "\xE2\x94\x80\xE2\x94\x82", "\xC4\xB3"},  // box lines / "ĳ"
      {"\xE2\x80\x94<", "\xCE\x93\xC3\x87\xC3\xB6&lt;", "\xE2\x80\x94&lt;"},
  };
  for (const Case& c : cases) {
    std::string cp437, utf8 = "[";
    for (char ch : c.text) AppendHtmlCharacter(cp437, static_cast<uint8_t>(ch));
    AppendHtmlText(utf8, c.text);
    EXPECT_EQ(cp437, c.from_cp437) << c.text;
    EXPECT_EQ(utf8, "[" + c.from_utf8) << c.text;
  }
}

}  // namespace
}  // namespace quorvelt
