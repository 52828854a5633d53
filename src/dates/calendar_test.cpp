/*
 * Pins down both day counts with known dates at their edges, then sweeps whole ranges to show that
 * the conversions undo each other. DayNumber functions are held to the Gregorian calendar, stamps
 * to their own rule of a leap day every fourth year. The remaining tests cover the texts: what is
 * accepted, what is refused, and what a refusal leaves untouched.
 */
#include "dates/calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

namespace quorvelt {
namespace {

std::string Parts(const DateParts& p) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d/%d", p.month, p.day, p.year);
  return text;
}

// 1 March 1900 must be 365 + 31 + 28 = 424, which shows that this count gives 1900 no 29 February,
// unlike the stamps. Count -1 is the lowest Dater2a is meant to take.
TEST(Calendar, Dater2aAndDateToDayNumber) {
  const std::pair<DayNumber, const char*> counts[] = {
      {0, "1/1/1899"},       {364, "12/31/1899"}, {365, "1/1/1900"},     {2190, "12/31/1904"},
      {33959, "12/24/1991"}, {-1, "12/31/1898"},  {33960, "12/25/1991"}, {1132981, "12/31/5000"}};
  for (const auto& [count, date] : counts) EXPECT_EQ(Parts(Dater2a(count)), date) << count;
  EXPECT_EQ(DateToDayNumber(12, 25, 1991), 33960);
  EXPECT_EQ(DateToDayNumber(12, 25, 91), 33960);
  EXPECT_EQ(DateToDayNumber(1, 1, 1900), 365);
  EXPECT_EQ(DateToDayNumber(3, 1, 1900), 424);
  EXPECT_EQ(DateToDayNumber(1, 1, 1899), 0);
}

// The refusals come from two places. Month 13, the negative values and years 1899 and 5001 fail
// the range check, while 4/31 and 12/32 pass it and fail because they come back from the day count
// as another date.
TEST(Calendar, CheckDate) {
  struct Case {
    int16_t m, d, y;
    bool valid;
  } cases[] = {
      {2, 29, 2000, true},  {2, 29, 1992, true},  {1, 1, 99, true},     {12, 31, 5000, true},
      {2, 29, 1900, false}, {2, 30, 1992, false}, {4, 31, 1991, false}, {12, 32, 1991, false},
      {1, 1, 1899, false},  {1, 1, 5001, false},  {13, 1, 1991, false}, {0, 1, 1991, false},
      {-1, 1, 1991, false}, {1, -1, 1991, false}, {1, 1, -5, false},
  };
  for (const Case& c : cases) {
    const Status checked = CheckDate(c.m, c.d, c.y);
    EXPECT_EQ(checked.ok(), c.valid) << c.m << "/" << c.d << "/" << c.y;
    if (!c.valid) {
      EXPECT_EQ(checked.number(), kInvalidDateData);
    }
  }
}

// Every day from 1900 to 5000: the count round-trips, and the check agrees
// with the Gregorian calendar, day 0, day 32 and 29 February included.
TEST(Calendar, ExhaustiveSweepOfValidDates) {
  const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1 January 1900. Raised by one for each valid day and never reset, so a gap or a repeat at a
  // month's or year's end would show at the next day.
  DayNumber expected = 365;
  for (int16_t year = 1900; year <= 5000; ++year) {
    for (int16_t month = 1; month <= 12; ++month) {
      int length = kDays[month - 1] + (month == 2 && IsGregorianLeapYear(year));
      ASSERT_FALSE(CheckDate(month, 0, year).ok());
      // After a 31-day month this is day 32, which CheckDate's range test admits and its round
      // trip must refuse.
      ASSERT_FALSE(CheckDate(month, static_cast<int16_t>(length + 1), year).ok());
      for (int16_t day = 1; day <= length; ++day) {
        DayNumber n = DateToDayNumber(month, day, year);
        ASSERT_EQ(n, expected) << month << "/" << day << "/" << year;
        DateParts back = Dater2a(n);
        ASSERT_TRUE(back.month == month && back.day == day && back.year == year) << n;
        ASSERT_TRUE(CheckDate(month, day, year).ok());
        ++expected;
      }
    }
  }
}

// The separator is whatever stands at index 2, so the text of x's keeps its dots. Seven characters
// are too few and stay unchanged, and anything after the year is kept. In the month 0 row the day
// and year passed in are ignored as well.
TEST(Calendar, PutDateText) {
  CalendarDate today{12, 25, 1991};
  struct Case {
    std::string text;
    int16_t m, d, y;
    std::string result;
  } cases[] = {
      {"12-25-1991", 12, 24, 1991, "12-24-1991"},
      {"12/25/91", 12, 24, 1991, "12/24/91"},
      {"12/25/91 ", 12, 24, 1991, "12/24/91 "},
      {"xx.xx.xxxx", 1, 2, 5, "01.02.2005"},
      {"12/25/9", 12, 24, 1991, "12/25/9"},
      {"12-25-1991 and more", 1, 1, 85, "01-01-1985 and more"},
      {"12-25-1991", 1, 1, 100, "01-01-2000"},
      {"99-99-9999", 0, 7, 1234, "12-25-1991"},              // month 0: today
      {"12-25-1991", 256 + 3, 256 + 4, 1991, "03-04-1991"},  // low 8 bits only
  };
  // By reference, since PutDateText writes into the case's own text.
  for (Case& c : cases) {
    PutDateText(c.m, c.d, c.y, c.text, today);
    EXPECT_EQ(c.text, c.result);
  }
}

// Two digits are read for each field wherever the separators fall, so 1/5/92 starts with month 15
// and is refused. In 12/25/91xyz the x and y are taken as the last two year digits and put the
// year out of range, while after a full 1991 the same letters are never read.
TEST(Calendar, DayStampFromText) {
  const std::pair<const char*, DayStamp> cases[] = {
      {"01/01/80", 1},         {"12/31/79", 0},       {"12/25/91", 4377},
      {"12-25-1991", 4377},    {"122591", 4377},      {"12251991", 4377},
      {"12.25.91", 4377},      {"01-01-2000", 7306},  {"02/29/00", -29160},
      {"01/01/1900", -29219},  {"12/31/2065", 31412}, {"12/25/1899", -32768},
      {"12/25/2066", -32768},  {"12/25/199", -32768}, {"13/01/91", -32768},
      {"00/10/91", -32768},    {"12/32/91", -32768},  {"12/00/91", -32768},
      {"1/5/92", -32768},      {"02/31/91", 4080},    {"", -32768},
      {"12/24/91", 4376},      {"12/25/", -32768},    {"12/25/91xyz", -32768},
      {"12/25/1991xyz", 4377},
  };
  for (const auto& [text, stamp] : cases) EXPECT_EQ(DayStampFromText(text), stamp) << text;
}

// -29219 and 31368 are the first and last stamps with a text, and their outer neighbours give
// percent signs. 31412 does too, although DayStampFromText yields it for 12/31/2065: the two
// directions do not cover the same range.
TEST(Calendar, DayStampToText) {
  const std::pair<DayStamp, const char*> cases[] = {
      {1, "01-01-1980"},      {0, "12-31-1979"},      {-1, "12-30-1979"},     {366, "12-31-1980"},
      {-29160, "02-29-1900"}, {-29219, "01-01-1900"}, {31368, "11-17-2065"},  {4080, "03-03-1991"},
      {4377, "12-25-1991"},   {7306, "01-01-2000"},   {-29220, "%%%%%%%%%%"}, {31369, "%%%%%%%%%%"},
      {31412, "%%%%%%%%%%"},  {-32768, "%%%%%%%%%%"},
  };
  for (const auto& [stamp, text] : cases) EXPECT_EQ(DayStampToText(stamp), text) << stamp;
}

TEST(Calendar, DayStampToTextInvertsTheFourDigitText) {
  // The four-digit year is what makes this hold; with two digits, stamps from 2000 on would come
  // back as 1900 and later.
  for (int stamp = -29219; stamp <= 31368; ++stamp) {
    std::string text = DayStampToText(static_cast<DayStamp>(stamp));
    ASSERT_EQ(DayStampFromText(text), stamp) << text;
  }
}

// The rows' short date comes from a table of four years; every stamp gives
// what the numbers give, and a stamp they refuse leaves the text alone.
TEST(Calendar, StampShortDateIsTheStampsNumbersShort) {
  // An int counter, because a DayStamp could never pass 32767 and the loop would not end.
  for (int stamp = -32768; stamp <= 32767; ++stamp) {
    int32_t month, day, year;
    const bool known = DayStampDate(static_cast<DayStamp>(stamp), &month, &day, &year);
    char expected[8] = {'~', '~', '~', '~', '~', '~', '~', '~'};
    if (known) PutShortDate(month, day, year, expected);
    // The ninth character is a guard: it must still be there afterwards, which shows that no more
    // than eight were written.
    char text[9] = {'~', '~', '~', '~', '~', '~', '~', '~', '!'};
    ASSERT_EQ(StampShortDate(static_cast<DayStamp>(stamp), text), known) << stamp;
    ASSERT_EQ(std::string(text, 9), std::string(expected, 8) + "!") << stamp;
  }
}

// A sign or space where a digit belongs wraps in the byte: a space gives 240, and with the 5 after
// it 2405, which is 101 in eight bits and over 31. A leading dash is skipped as a separator
// instead, which shifts the digits: month 10, then day 59.
TEST(Calendar, SignsAreNoDigits) {
  for (const char* text : {"12/-5/91", "-1/05/91", "+1/05/91", "12/ 5/91"}) {
    EXPECT_EQ(DayStampFromText(text), -32768) << text;
  }
}

// The report's and the history tool's days count as DayNumber does, exactly,
// on both sides of day 0 and over the leap rules DateToDayNumber bends.
TEST(Calendar, CivilDaysCountAsDayNumbers) {
  const struct {
    int year, month, day;
    DayNumber number;
    int weekday;  // 0 Monday
  } cases[] = {
      {1899, 1, 1, 0, 6},       {1898, 12, 31, -1, 5},    {1898, 12, 26, -6, 0},
      {1900, 3, 1, 424, 3},     {1991, 12, 25, 33960, 2}, {2000, 2, 29, 36948, 1},
      {2026, 12, 24, 46743, 3}, {0, 1, 1, -693596, 5},    {9999, 12, 31, 2958828, 4},
  };
  for (const auto& c : cases) {
    const CivilDay day = CivilDayOf(c.year, c.month, c.day);
    EXPECT_EQ(day.number, c.number) << c.year << "-" << c.month << "-" << c.day;
    // Day -6 gives 0 directly, while -693596 leaves a remainder of -2 and needs the correction to
    // 5.
    EXPECT_EQ(Weekday(day), c.weekday) << c.number;
    const CivilDay back = CivilDayOfNumber(c.number);
    EXPECT_EQ(std::make_tuple(back.year, back.month, back.day),
              std::make_tuple(c.year, c.month, c.day))
        << c.number;
  }
}

// The two-digit text loses the century, and the stamp puts it back in the 1900s: 01/01/00 is
// stored as 1900 and must be read as 2000. 79 and 80 are the two sides of the split.
TEST(Calendar, AHistoryStampReadsItsTwoDigitYearsFrom1980To2079) {
  const struct {
    const char* text;  // as the run stores its report date
    int year;
  } cases[] = {{"01/01/80", 1980}, {"12/31/99", 1999}, {"01/01/00", 2000}, {"12/31/79", 2079}};
  for (const auto& c : cases) {
    CivilDay day;
    ASSERT_TRUE(CivilDayOfStamp(DayStampFromText(c.text), &day)) << c.text;
    EXPECT_EQ(day.year, c.year) << c.text;
    // Guards against a number taken from the stored year, which would be a century early for days
    // from 2000 on.
    EXPECT_EQ(day.number, CivilDayOf(c.year, day.month, day.day).number) << c.text;
  }
  // Starts with values of its own so that a write on the failing path would show.
  CivilDay untouched{1, 2, 3, 4};
  EXPECT_FALSE(CivilDayOfStamp(kBadDayStamp, &untouched));
  EXPECT_EQ(untouched.number, 4);
}

}  // namespace
}  // namespace quorvelt
