// The row writers' digits: the same text as std::to_chars and as the date's
// digit-at-a-time form, at every length and sign.
#include "report/digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "report/day_text.h"

namespace quorvelt {
namespace {

// Both ways a number is written, which must agree: from its first digit
// on, and from its last back.
std::string Put(int64_t n) {
  char text[24], back[24];
  const std::string forward(text, PutNumber(text, n));
  const std::string backward(PutNumberBack(back + sizeof back, n), back + sizeof back);
  return forward == backward ? forward : forward + " | back: " + backward;
}

std::string ToChars(int64_t n) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, n).ptr);
}

TEST(Digits, NumbersAsToCharsWritesThem) {
  for (int64_t n = -1000; n <= 100000; ++n) ASSERT_EQ(Put(n), ToChars(n)) << n;
  // Each length's edges, both signs, and the ends of the range.
  for (int64_t p = 10; p <= INT64_MAX / 10; p *= 10) {
    for (int64_t n : {p - 1, p, p + 1, -p + 1, -p, -p - 1}) EXPECT_EQ(Put(n), ToChars(n)) << n;
  }
  // Where the digits go from 32-bit steps to 64-bit ones, and each power of two's edges.
  for (int64_t n : {int64_t{UINT32_MAX} - 1, int64_t{UINT32_MAX}, int64_t{UINT32_MAX} + 1}) {
    EXPECT_EQ(Put(n), ToChars(n)) << n;
    EXPECT_EQ(Put(-n), ToChars(-n)) << -n;
  }
  for (int bit = 1; bit < 63; ++bit) {
    const int64_t p = int64_t{1} << bit;
    for (int64_t n : {p - 1, p, p + 1, -p}) EXPECT_EQ(Put(n), ToChars(n)) << n;
  }
  for (int64_t n : {INT64_MAX, INT64_MAX - 1, INT64_MIN, INT64_MIN + 1}) {
    EXPECT_EQ(Put(n), ToChars(n)) << n;
  }
}

TEST(Digits, RightAlignedAsPrintfWritesThem) {
  for (int64_t n : {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{99999}, int64_t{-9999},
                    int64_t{123456789}, int64_t{-123456789}, INT64_MAX, INT64_MIN}) {
    for (int width : {1, 5, 9, 10, 16}) {
      char expected[32], text[64];
      const int length =
          std::snprintf(expected, sizeof expected, "%*lld", width, static_cast<long long>(n));
      EXPECT_EQ(std::string(text, PutRight(text, n, static_cast<size_t>(width))),
                std::string(expected, static_cast<size_t>(length)))
          << n << " in " << width;
    }
  }
}

TEST(Digits, ShortTenthsAsPrintfRoundsThem) {
  auto printf_tenths = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
  };
  std::vector<double> values = {0.0,        -0.0,  0.04,   -0.04,  0.05,      0.15,   0.25,
                                0.35,       1e-9,  0.95,   9.95,   99.95,     123.25, 1e6,
                                1e6 - 0.05, 1e300, -1e300, 2.5e-7, 999999.95, 42.0};
  for (int k = 0; k < 200000; ++k) {
    values.push_back(k / 8.0);   // the chart's halves and quarters: exact ties
    values.push_back(k * 0.05);  // near ties, either side
    values.push_back(k / 3.0 + 78);
    values.push_back(k * 1.0e-3 - 5);
  }
  for (double v : values) ASSERT_EQ(ShortTenths(v), printf_tenths(v)) << v;
}

TEST(Digits, DatesKeepTheirTenBytes) {
  struct Case {
    int year, month, day;
    const char* text;
  } cases[] = {{1980, 1, 1, "1980-01-01"},  {1999, 12, 31, "1999-12-31"},
               {2000, 2, 29, "2000-02-29"}, {2079, 12, 31, "2079-12-31"},
               {1, 1, 1, "0001-01-01"},     {9999, 12, 31, "9999-12-31"},
               {12345, 6, 7, "2345-06-07"}, {12345, 11, 30, "2345-11-30"}};
  for (const Case& c : cases) {
    CivilDay day{c.year, c.month, c.day, 0};
    char text[10];
    EXPECT_EQ(std::string(text, PutIsoDate(text, day)), c.text);
    EXPECT_EQ(IsoDate(day), c.text);
  }
  // As printf writes them: every day from 1900 to 2100 (each pair of digits
  // in each place) and a month and day of 0 and 99.
  std::vector<CivilDay> days = {{2026, 0, 0, 0}, {2026, 99, 99, 0}};
  for (DayNumber n = CivilDayOf(1900, 1, 1).number; n <= CivilDayOf(2100, 12, 31).number; ++n)
    days.push_back(CivilDayOfNumber(n));
  for (const CivilDay& day : days) {
    char printed[32], text[10];
    std::snprintf(printed, sizeof printed, "%04d-%02d-%02d", day.year, day.month, day.day);
    EXPECT_EQ(std::string(text, PutIsoDate(text, day)), printed);
  }
}

}  // namespace
}  // namespace quorvelt
