/*
 * Checks the date former through its public functions: whole dates against masks, dates that must
 * be refused, and the number reader and character search on their own. The date cases go through
 * Form, which folds a refusal into a plain string so that results and failures compare alike, with
 * a fixed system date standing in for the clock.
 */
#include "dates/formdate.h"

#include <gtest/gtest.h>

#include "dates/calendar.h"

namespace quorvelt {
namespace {

// The empty date text in the mask table is formed from this day.
const CalendarDate kToday{12, 25, 1991};

// The formed date, or "refused" with the date routines' failure number.
std::string Form(std::string_view date, std::string_view mask) {
  Result<std::string> formed = FormDate(date, mask, kToday);
  if (formed.ok()) return *formed;
  // A wrong failure number is reported here, yet the helper still returns, so the remaining rows
  // of a table run.
  EXPECT_EQ(formed.status().number(), kInvalidDateData);
  return "refused";
}

// The less obvious rows: "MM/YY" lacks a D and falls back to month, day, year; "X" is itself the
// separator; "#####" and "YYYY" both give eight digits without separators.
TEST(FormDate, MaskTable) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"12-25-1991", "MM/DD/YY", "12/25/91"},
      {"12/25/91", "MM/DD/YY", "12/25/91"},
      {"", "MM/DD/YY", "12/25/91"},
      {"12-25-1991", "", "12/25/91"},
      {"12-25-1991", "mm/dd/yy", "12/25/91"},
      {"12-25-1991", "MMDDYYYY", "12251991"},
      {"12-25-1991", "MMDDYY", "122591"},
      {"12-25-1991", "YYYY-MM-DD", "1991-12-25"},
      {"12-25-1991", "DD.MM.YY", "25.12.91"},
      {"12-25-1991", "YYMMDD", "911225"},
      {"12-25-1991", "Y-M-D", "91-12-25"},
      {"12-25-1991", "M/D/Y", "12/25/91"},
      {"12-25-1991", "######", "122591"},
      {"12-25-1991", "########", "12251991"},
      {"12-25-1991", "##/##/####", "12/25/1991"},
      {"12-25-1991", "##/##/##", "12/25/91"},
      {"12-25-1991", "MM/YY", "12/25/91"},
      {"12-25-1991", "MMM DD, YYYY", "12 25 1991"},
      {"12-25-1991", "X", "12X25X91"},
      {"1/5/92", "MM/DD/YY", "01/05/92"},
      {"12-25-05", "MM/DD/YYYY", "12/25/1905"},
      {"02-29-2000", "MM/DD/YY", "02/29/00"},
      {"12-25-1991", "#####", "12251991"},
      {"12-25-1991", "YYYY", "12251991"},
      {"12/ 5/91", "MM/DD/YY", "12/05/91"},
      {"12/+5/91", "MM/DD/YY", "12/05/91"},
      {"12-25-5000", "yyyy.mm.dd", "5000.12.25"},
  };
  for (const auto& [date, mask, result] : cases) {
    EXPECT_EQ(Form(date, mask), result) << date << " / " << mask;
  }
}

// Refusals come from different steps: "1225" has no separator to cut at, 99999 does not fit 16
// bits, and 02-29-1900 reads well but is no calendar day, as 1900 was not a leap year.
TEST(FormDate, Failures) {
  for (const char* date :
       {"12-25", "1225", "13-01-1991", "02-29-1900", "04-31-1991", "01-01-1899", "01-01-5001",
        "%%%%%%%%%%", "99999-1-1991", "1-99999-1991", "1-1-99999"}) {
    EXPECT_EQ(Form(date, "MM/DD/YY"), "refused") << date;
  }
}

// A date's number as the routines read it, at the edges of 16 bits.
TEST(FormDate, ReadDatePart) {
  const struct {
    const char* text;
    bool fits;
    int16_t value;
    size_t end;
  } cases[] = {{"32767/", true, 32767, 5}, {"-32768", true, -32768, 6}, {"32768", false, 0, 5},
               {"-32769", false, 0, 6},    {"  +12x", true, 12, 5},     {"/5", true, 0, 0}};
  for (const auto& c : cases) {
    // Starting at 99 shows that value and end are written even when the number is refused.
    int16_t value = 99;
    size_t end = 99;
    EXPECT_EQ(ReadDatePart(c.text, &value, &end), c.fits) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

TEST(FormDate, FindCharClass) {
  // 253 takes any class but digits, so the dash at position 3 is found, and digits alone give 0.
  EXPECT_EQ(FindCharClass("12-25", 253), 3);
  EXPECT_EQ(FindCharClass("1225", 253), 0);
  EXPECT_EQ(FindCharClass("", 255), 0);
  EXPECT_EQ(FindCharClass("ab1", kClassDigit), 3);
  EXPECT_EQ(FindCharClass("1 a", kClassBlank), 2);
  EXPECT_EQ(FindCharClass("1\x7f", kClassControl), 2);
  EXPECT_EQ(FindCharClass("1\xc4", kClassHigh), 2);
  EXPECT_EQ(FindCharClass("1a!", kClassPunctuation), 3);
}

}  // namespace
}  // namespace quorvelt
