/*
 * Pins the byte order and sign handling of the integer helpers, and the limits of ASCII case
 * folding. Writing and reading are each compared with literal bytes rather than with each other,
 * so the same mistake in both cannot cancel out.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

#include "base/ascii.h"

namespace quorvelt {
namespace {

TEST(Bytes, LittleEndianBothWidthsAndSigns) {
  const std::pair<int32_t, const char*> cases32[] = {{0, "\x00\x00\x00\x00"},
                                                     {1, "\x01\x00\x00\x00"},
                                                     {-1, "\xff\xff\xff\xff"},
                                                     {INT32_MIN, "\x00\x00\x00\x80"},
                                                     {0x01020304, "\x04\x03\x02\x01"}};
  for (const auto& [value, bytes] : cases32) {
    char out[4];
    PutLe32(out, value);
    // The length is given because the expected bytes contain NULs, which would end a plain C
    // string early.
    EXPECT_EQ(std::string(out, 4), std::string(bytes, 4)) << value;
    EXPECT_EQ(GetLe32(bytes), value);
  }
  const std::pair<int16_t, const char*> cases16[] = {
      {0, "\x00\x00"}, {-2, "\xfe\xff"}, {INT16_MIN, "\x00\x80"}, {0x0102, "\x02\x01"}};
  for (const auto& [value, bytes] : cases16) {
    char out[2];
    PutLe16(out, value);
    EXPECT_EQ(std::string(out, 2), std::string(bytes, 2)) << value;
    EXPECT_EQ(GetLe16(bytes), value);
  }
}

TEST(Ascii, OnlyAToZChangeCase) {
  // The backquote and brace border a to z, and @ and [ border A to Z, so a range off by one shows
  // here.
  EXPECT_EQ(UpperCasedAscii("GreenBar az{`@[\x81\xe1"), "GREENBAR AZ{`@[\x81\xe1");
  EXPECT_TRUE(SameIgnoringAsciiCase("Quorvelt.Dat", "QUORVELT.DAT"));
  EXPECT_FALSE(SameIgnoringAsciiCase("Quorvelt.Dat", "QUORVELT.DA"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\x81", "\x9a"));  // u-umlaut is no letter to change
}

}  // namespace
}  // namespace quorvelt
