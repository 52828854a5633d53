/*
 * Checks number masks at two levels: fixed tables of expected text pin down the rules of parsing,
 * rounding, grouping and overflow, and sweeps then compare the counter routines with one another.
 * In the sweeps a counter goes through CounterText and FormatNumber to give the reference text,
 * which FormatCounter or a CounterLayout built from the same mask must match byte for byte.
 * Buffers are filled with '~' beforehand, so a write past the expected end shows up as a changed
 * byte.
 */
#include "bulletin/number_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace quorvelt {
namespace {

// Makes padding visible in the expected strings. A decimal point is left as it is, so a "." in a
// result can stand for either: in ".-1.3" the first would be a blank and the second the point.
std::string Dots(std::string s) {
  for (char& c : s) {
    if (c == ' ') c = '.';
  }
  return s;
}

struct MaskCase {
  // The first character must be the sign, a blank or "-", because ParseNumber skips it unread:
  // "12" would be taken as 2.
  const char* number;
  const char* mask;
  const char* result;  // "." stands for a blank
};

TEST(NumberMask, LayoutTable) {
  // Each result follows from filling the field from the right. For " 9.996" in "#.##" the third
  // fraction digit, 6, rounds 99 up to 00, the carry turns the integer 9 into 0, and the extra 1
  // finds the field full, so "0.00" becomes "%.00".
  const MaskCase cases[] = {
      {" 0", "###,###", "......0"},
      {" 999", "###,###", "....999"},
      {" 1000", "###,###", "..1,000"},
      {" 12345", "###,###", ".12,345"},
      {" 999999", "###,###", "999,999"},
      {" 1000000", "###,###", "%00,000"},
      {" 1234567", "###,###", "%34,567"},
      {" 2147483647", "###,###", "%83,647"},
      {"-5", "###,###", ".....-5"},
      {"-1234", "###,###", ".-1,234"},
      {"-123456", "###,###", "%23,456"},
      {" 1234", "+###,###", "..+1,234"},
      {" 1234", "$$###,###", "...$1,234"},
      {" 1234", "**###,###", "****1,234"},
      {"-1234", "**$###,###", "***-$1,234"},
      {" 1.25", "#.#", "1.3"},
      {" 1.5", "#.##", "1.50"},
      {" 9.996", "#.##", "%.00"},
      {" .5", "#.#", "0.5"},
      {" .5", ".#", ".5"},
      {" .96", "#.#", "1.0"},
      {" 1234.5", "#,###", "1,235"},
      {" 999.5", "#,###", "1,000"},
      {" 12", "#", "%"},
      // Beyond the table: what the grammar implies.
      {" 1234567", "#,###,###", "..1234567"},  // two commas: no grouping
      {"-1.25", "#.#", "%.3"},                 // rounds away from zero, then overflows
      {"-1.25", "##.#", "-1.3"},
      {" 5", "+#", "+5"},
      {"-5", "+##", ".-5"},
      {" 1.5E+03", "#,###", "1,500"},                   // a positive exponent moves the point right
      {" 1.234567E+07", "###,###,###", "...12345670"},  // two commas: plain digits
      {" 1.234567E+07", "#######,###", ".12,345,670"},
      {" 5E-02", "#.##", "0.05"},  // a negative exponent puts zeros in front
      {" 5E-03", "#.##", "0.01"},
      {" 4D-03", "#.##", "0.00"},
      {" 1.5E+10", "############", ".15000000000"},  // both exponent digits count
      {" 5E-12", "#.##", "0.00"},
      {"", "###", "..0"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(Dots(FormatByMask(c.number, c.mask)), c.result) << c.number << " / " << c.mask;
    // A valid mask gives a field as wide as its own text, prefix characters included, even when
    // the number overflows.
    EXPECT_EQ(FormatByMask(c.number, c.mask).size(), std::string(c.mask).size());
  }
}

TEST(NumberMask, InvalidMasksGiveNothing) {
  // A "$" or "*" counts only as part of a leading "$$", "**" or "**$", commas may not be adjacent,
  // and a second point ends the parse. The mask then stays invalid with width 0, hence the empty
  // text.
  for (const char* mask : {"", "+", "#$#", "$###", "*###", "#*", "##,,##", "#.#.#", "x", "## #"}) {
    EXPECT_EQ(FormatByMask(" 12", mask), "") << mask;
    EXPECT_FALSE(CompileNumberMask(mask).valid) << mask;
  }
  // 62 characters is kMaxWidth, the longest mask accepted: seven digits leave 55 blanks, and one
  // more position makes the mask invalid.
  EXPECT_EQ(FormatByMask(" 1234567", std::string(62, '#')), std::string(55, ' ') + "1234567");
  EXPECT_FALSE(CompileNumberMask(std::string(63, '#')).valid);
}

TEST(NumberMask, CounterTexts) {
  // The longest counter text is a sign and ten digits, 11 characters, and no terminator is
  // written, so the returned length is needed to read it.
  char text[12];
  const std::pair<int32_t, const char*> cases[] = {{0, " 0"},
                                                   {1234, " 1234"},
                                                   {-5, "-5"},
                                                   {INT32_MIN, "-2147483648"},
                                                   {INT32_MAX, " 2147483647"}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(std::string(text, static_cast<size_t>(CounterText(value, text))), expected);
  }
  NumberMask mask = CompileNumberMask("###,###");
  char field[8];
  // The magnitude of INT32_MIN does not fit in int32_t, so it is formed in unsigned arithmetic.
  // Seven positions take "483,648", and the next comma then turns the leading 4 into "%".
  int n = CounterText(INT32_MIN, text);
  EXPECT_EQ(FormatNumber(mask, std::string_view(text, static_cast<size_t>(n)), field), 7);
  EXPECT_EQ(std::string(field, 7), "%83,648");
}

// The fast counter paths lay out exactly what the general one does.
TEST(NumberMask, CountersFormatLikeTheirDecimalText) {
  std::vector<int32_t> values = {0,       1,      -1,      9,         10,        99,
                                 999,     1000,   9999,    99999,     999999,    1000000,
                                 -999999, -99999, 1234567, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    // The shift of 0 to 30 bits keeps the sign and spreads the values over short and long digit
    // counts. The fixed seed and the wrapping unsigned step make each run use the same values.
    values.push_back(static_cast<int32_t>(x) >> (x % 31));
  }
  for (const char* text : {"###,###", "#", "##,###,###,###", "+###,###", "$$###,###", "**###,###",
                           "**$###,###", "###.##", "#,###.#", ".##", "##,##,##", "+**$#,###.#",
                           "**$###,###,###,###,###.####", "#x#", "#,###,###,###,###"}) {
    NumberMask mask = CompileNumberMask(text);
    const CounterLayout laid_out(mask);
    for (int32_t v : values) {
      char number[12], general[64], fast[64], ahead[64];
      int n = CounterText(v, number);
      int w1 = FormatNumber(mask, std::string_view(number, static_cast<size_t>(n)), general);
      int w2 = FormatCounter(mask, v, fast);
      ASSERT_EQ(w1, w2);
      ASSERT_EQ(std::string(general, w1), std::string(fast, w2)) << text << " " << v;
      // Bytes past the field stay as they were.
      std::memset(ahead, '~', sizeof ahead);
      ASSERT_EQ(laid_out.Format(v, ahead), w1);
      ASSERT_EQ(std::string(ahead, w1), std::string(general, w1)) << text << " " << v;
      // Format stores a word field in two overlapping moves of four bytes: for "###,###" they
      // cover bytes 0 to 3 and 3 to 6, leaving byte 7 alone. For the invalid "#x#" the width is 0,
      // so even the first byte must be unchanged.
      ASSERT_EQ(ahead[w1], '~') << text;
    }
  }
}

// Every mask of up to nine characters from digits, commas and a point,
// behind each prefix: the fields made in one word (up to eight) and the
// widest that is not, against the general routine, for counters of every
// count of digits and both signs.
TEST(NumberMask, LaidOutCountersMatchForEveryShortMask) {
  // INT32_MIN is listed here because the loop below also adds -v, and its negation would overflow.
  std::vector<int32_t> values = {0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  // The power stops growing at 1,000,000,000, since ten times that does not fit in int32_t.
  for (int32_t power = 1, k = 0; k < 10; ++k, power = power < 1000000000 ? power * 10 : power) {
    for (int32_t v : {power - 1, power, power + 1, power + power / 3}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (const char* prefix : {"", "+", "$$", "**", "**$", "+$$", "+**$"}) {
    const int room = 9 - static_cast<int>(std::strlen(prefix));
    for (int length = 0; length <= room; ++length) {
      int combinations = 1;
      for (int i = 0; i < length; ++i) combinations *= 3;
      for (int c = 0; c < combinations; ++c) {
        std::string text = prefix;
        // Reads c as a base-3 number, lowest digit first, so each combination gives a different
        // text: with length 2, c = 5 gives "." and then ",".
        for (int i = 0, rest = c; i < length; ++i, rest /= 3) text += "#,."[rest % 3];
        const NumberMask mask = CompileNumberMask(text);
        if (!mask.valid) continue;
        const CounterLayout layout(mask);
        // A layout that fell back to FormatWide would still give the right text, so the choice of
        // path has to be checked separately.
        ASSERT_EQ(layout.InWords(), mask.width >= 4 && mask.width <= 8) << text;
        for (int32_t v : values) {
          char number[12], general[16], ahead[17];
          const int n = CounterText(v, number);
          const int width =
              FormatNumber(mask, std::string_view(number, static_cast<size_t>(n)), general);
          std::memset(ahead, '~', sizeof ahead);
          ASSERT_EQ(layout.Format(v, ahead), width) << text;
          ASSERT_EQ(std::string(ahead, static_cast<size_t>(width)),
                    std::string(general, static_cast<size_t>(width)))
              << text << " " << v;
          ASSERT_EQ(ahead[width], '~') << text << " " << v;
          // Before blanks: the same field, then blanks to eight bytes.
          const auto padded = static_cast<size_t>(std::max(width, 8));
          std::memset(ahead, '~', sizeof ahead);
          // Fields of one to three characters are written without anything after them, so their
          // blanks must already be in place; those of four to eight are stored as a whole
          // eight-byte word.
          std::memset(ahead + width, ' ', padded - static_cast<size_t>(width));
          layout.FormatBeforeBlanks(v, ahead);
          ASSERT_EQ(std::string(ahead, padded),
                    std::string(general, static_cast<size_t>(width)) +
                        std::string(padded - static_cast<size_t>(width), ' '))
              << text << " " << v;
          ASSERT_EQ(ahead[padded], '~') << text << " " << v;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvelt
