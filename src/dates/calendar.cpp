/*
 * Converts dates to and from two separate day counts and writes them as text. DayNumber work goes
 * through one pair of Gregorian formulas, shifted so that 1 January 1899 is 0, and CheckDate
 * validates by a round trip through them. Stamps have their own arithmetic with a leap day every
 * fourth year: DayStampFromText counts forward and DateOfStamp undoes it. The tables behind
 * StampShortDate are built from DateOfStamp at compile time, so a change there reaches both the
 * long and the short text.
 */
#include "dates/calendar.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace quorvelt {

namespace {

// A closed form for the year-by-year sums, giving the same counts: Howard
// Hinnant's published days_from_civil and civil_from_days algorithms.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count with the year before, which puts the leap day at the end of the
  // shifted year.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is first lowered by 399 to round down: -1
  // gives era -1, not 0.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before a month: 0 for March, 31 for
  // April, 61 for May.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days; 719468 moves day 0 to 1 January 1970.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. Day 1460, the last of the first
  // four years, becomes 1459 and gives year 3; undivided by them it would give 4.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

const int64_t kEpoch1899 = DaysFromCivil(1899, 1, 1);

char Digit(int value) { return static_cast<char>('0' + value); }

}  // namespace

CivilDay CivilDayOf(int year, int month, int day) {
  return {year, month, day, static_cast<DayNumber>(DaysFromCivil(year, month, day) - kEpoch1899)};
}

CivilDay CivilDayOfNumber(DayNumber number) {
  int64_t y, m, d;
  CivilFromDays(kEpoch1899 + number, &y, &m, &d);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), number};
}

// Goes by way of the ten-character text and leaves `day` alone on failure. Adding 100 years keeps
// 29 February valid: the stamps treat 1900 as a leap year, and 2000 is one. The number is worked
// out anew for the shifted year, not taken from the stamp.
bool CivilDayOfStamp(DayStamp stamp, CivilDay* day) {
  char text[10];
  DayStampToText(stamp, text);
  if (text[0] == '%') return false;
  auto number = [&](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  int year = number(6, 4);
  if (year < 1980) year += 100;
  *day = CivilDayOf(year, number(0, 2), number(3, 2));
  return true;
}

int Weekday(const CivilDay& day) {
  // Day 0, 1 January 1899, was a Sunday.
  const int w = (day.number + 6) % 7;
  // The remainder takes the dividend's sign: day -8 gives -2, which becomes 5, a Saturday.
  return w < 0 ? w + 7 : w;
}

bool IsGregorianLeapYear(int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

DayNumber DateToDayNumber(int16_t month, int16_t day, int16_t year) {
  int32_t y = year < 100 ? 1900 + year : year;
  // A month outside 1 to 12 is counted as January, which keeps the index inside the table.
  int32_t n = kMonthStarts[month >= 1 && month <= 12 ? month - 1 : 0] + (day - 1);
  if (IsGregorianLeapYear(y) && month >= 3) ++n;
  if (y > 1899) n += static_cast<int32_t>(DaysFromCivil(y, 1, 1) - kEpoch1899);
  return n;
}

DateParts Dater2a(DayNumber count) {
  int64_t y, m, d;
  CivilFromDays(kEpoch1899 + count, &y, &m, &d);
  return {static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(y)};
}

Status CheckDate(int16_t month, int16_t day, int16_t year) {
  constexpr Status kInvalid = Status::Failure(kInvalidDateData);
  // Unsigned copies turn negative input into large values, so the upper limits refuse it too: a
  // month of -1 becomes 65535.
  uint16_t m = static_cast<uint16_t>(month);
  uint16_t d = static_cast<uint16_t>(day);
  uint16_t y = static_cast<uint16_t>(year);
  if (y <= 99) y = static_cast<uint16_t>(y + 1900);
  if (m == 0 || m > 12 || d == 0 || d > 32 || y > 5000 || y < 1900) return kInvalid;
  // Day counts that overrun their month come back as another date: 30 February 1992 returns as 1
  // March. This also catches day 32, which the range check lets through.
  DateParts back = Dater2a(
      DateToDayNumber(static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(y)));
  if (back.month != m || back.day != d || back.year != static_cast<int16_t>(y)) return kInvalid;
  return {};
}

void PutDateText(int16_t month, int16_t day, int16_t year, std::string& text,
                 const CalendarDate& today) {
  // Every write below relies on at least eight characters; a shorter text stays as it was.
  if (text.size() < 8) return;
  char separator = text[2];
  int m = month & 0xFF;
  int d = day & 0xFF;
  int y = year;
  if (m == 0) {
    m = today.month & 0xFF;
    d = today.day & 0xFF;
    y = today.year;
  } else if (y < 80) {
    y += 2000;
  } else if (y <= 100) {
    y += 1900;
  }
  text[0] = Digit(m / 10);
  text[1] = Digit(m % 10);
  text[2] = separator;
  text[3] = Digit(d / 10);
  text[4] = Digit(d % 10);
  text[5] = separator;
  // The size check above keeps this subtraction from wrapping. Ten characters or more take a
  // four-digit year, eight or nine a two-digit one.
  size_t left = text.size() - 6;
  if (left >= 4) {
    int century = y / 100, rest = y % 100;
    text[6] = Digit(century / 10);
    text[7] = Digit(century % 10);
    text[8] = Digit(rest / 10);
    text[9] = Digit(rest % 10);
  } else {
    int rest = y % 100;
    text[6] = Digit(rest / 10);
    if (left >= 2) text[7] = Digit(rest % 10);
  }
}

DayStamp DayStampFromText(std::string_view text) {
  size_t pos = 0;
  bool ok = true;
  auto take = [&]() -> uint8_t {
    if (pos >= text.size()) {
      ok = false;
      return 0;
    }
    return static_cast<uint8_t>(text[pos++]);
  };
  // Skips at most one slash or dash and then one dot, so separators are optional: 122591 reads
  // like 12/25/91. A character that is no digit wraps in the byte, and the range checks on month,
  // day and full year have to catch it.
  auto digit = [&]() -> uint8_t {
    uint8_t c = take();
    if (ok && (c == '/' || c == '-')) c = take();
    if (ok && c == '.') c = take();
    return static_cast<uint8_t>(c - 48);
  };
  uint8_t first = digit();
  uint8_t second = digit();
  if (!ok) return kBadDayStamp;
  uint8_t month = static_cast<uint8_t>(10 * first + second);
  if (month == 0 || month > 12) return kBadDayStamp;
  first = digit();
  second = digit();
  if (!ok) return kBadDayStamp;
  uint8_t day = static_cast<uint8_t>(10 * first + second);
  // The day is not held to its month's length: 02/31/91 gives 4080, the stamp of 3 March.
  if (day == 0 || day > 31) return kBadDayStamp;
  first = digit();
  second = digit();
  if (!ok) return kBadDayStamp;
  int32_t y = 10 * first + second;
  // Text left after two year digits must supply two more, so 12/25/199 fails. Anything after the
  // fourth is ignored.
  if (pos < text.size()) {
    uint8_t third = digit();
    uint8_t fourth = digit();
    if (!ok) return kBadDayStamp;
    int32_t year = 100 * y + 10 * third + fourth;
    if (year > 2065 || year < 1900) return kBadDayStamp;
    y = year - 1900;
  }
  // Counts the leap days between the start of 1980 and the start of year y: 81 gives 1, 84 still
  // 1, and 76 gives -1. Leap day of year y itself is added below, from March on.
  int32_t leaps = y >= 80 ? (y - 77) / 4 : (y - 80) / 4;
  int32_t stamp = (y - 80) * 365 + leaps + kMonthStarts[month - 1] + day;
  if (y % 4 == 0 && month >= 3) ++stamp;
  return static_cast<DayStamp>(stamp);
}

namespace {

// The month a day of the year (1 the first) falls in; a day past the year's
// end is taken as December's.
constexpr int8_t MonthOfDay(int32_t d, bool leap) {
  // Neighbouring ranges share a boundary, so the ascending order decides: day 31 fits both January
  // and February, and January is met first.
  for (int m = 1; m <= 12; ++m) {
    int a = leap && m >= 3 ? 1 : 0;
    int b = leap && m >= 2 ? 1 : 0;
    if (d >= kMonthStarts[m - 1] + a && d <= kMonthStarts[m] + b) return static_cast<int8_t>(m);
  }
  return 12;
}

// The same, looked up: every row of a bulletin turns a stamp into its text.
constexpr int32_t kYearDays = 367;
struct MonthTable {
  int8_t month[2][kYearDays];
  constexpr int8_t const* operator[](int leap) const { return month[leap]; }
};
constexpr MonthTable kMonthOfDay = [] {
  MonthTable table{};
  for (int leap = 0; leap < 2; ++leap) {
    for (int32_t d = 0; d < kYearDays; ++d) table.month[leap][d] = MonthOfDay(d, leap != 0);
  }
  return table;
}();

}  // namespace

namespace {

// The days a stamp's text holds: 1 January 1900 to 17 November 2065.
constexpr DayStamp kFirstStamp = -29219, kLastStamp = 31368;

struct StampDate {
  bool ok = false;
  int32_t month = 0, day = 0, year = 0;
};

// Estimates the year, then takes off the days before it. For 4377 the year is 91 and 4018 days
// come before, leaving day 359: 25 December. The divisors 77 and 80 must match the leap count in
// DayStampFromText.
constexpr StampDate DateOfStamp(DayStamp stamp) {
  if (stamp < kFirstStamp || stamp > kLastStamp) return {};
  int32_t s = stamp >= 0 ? 1 : -1;
  int32_t y = (stamp - s - (stamp + 1401) / 1461) / 365 + (stamp > 0 ? 80 : 79);
  int32_t k = stamp > 0 ? 77 : 80;
  int32_t before = (y - 80) * 365 + (y - k) / 4;
  int32_t d = stamp - before;
  if (d < 0) d = -d;
  int32_t month, day;
  // The estimate can land a year late on a 31 December: stamp -365 gives year 79 and day 0, which
  // is 12/31/1978.
  if (d == 0) {
    --y;
    month = 12;
    day = 31;
  } else {
    bool leap = y % 4 == 0;
    month = d < kYearDays ? kMonthOfDay[leap ? 1 : 0][d] : MonthOfDay(d, leap);
    day = d - kMonthStarts[month - 1] - (leap && month >= 3 ? 1 : 0);
  }
  return {true, month, day, 1900 + y};
}

// The stamps' calendar repeats every four years of 1,461 days, as every
// fourth year is a leap year, 1900 too: the first four years' "MM/DD/" and
// year serve them all.
constexpr int32_t kCycleDays = 1461;
constexpr int32_t kCycles = (kLastStamp - kFirstStamp) / kCycleDays + 1;
// A day of the four years: "MM/DD/", then its year in the four (0 to 3)
// where the year's two digits go, so that a row's date is one move of eight
// and one of two.
struct CycleDay {
  char text[8];
};
constexpr std::array<CycleDay, kCycleDays> kCycle = [] {
  std::array<CycleDay, kCycleDays> cycle{};
  for (int32_t n = 0; n < kCycleDays; ++n) {
    const StampDate date = DateOfStamp(static_cast<DayStamp>(kFirstStamp + n));
    const char text[8] = {static_cast<char>('0' + date.month / 10),
                          static_cast<char>('0' + date.month % 10),
                          '/',
                          static_cast<char>('0' + date.day / 10),
                          static_cast<char>('0' + date.day % 10),
                          '/',
                          static_cast<char>(date.year - 1900),
                          0};
    for (int i = 0; i < 8; ++i) cycle[n].text[i] = text[i];
  }
  return cycle;
}();

// The two digits of each year a stamp can name, by its four years and its
// year in them.
struct YearDigits {
  char text[4 * kCycles][2];
};
constexpr YearDigits kYearDigits = [] {
  YearDigits years{};
  for (int32_t y = 0; y < 4 * kCycles; ++y) {
    years.text[y][0] = static_cast<char>('0' + y % 100 / 10);
    years.text[y][1] = static_cast<char>('0' + y % 10);
  }
  return years;
}();

}  // namespace

bool DayStampDate(DayStamp stamp, int32_t* month_out, int32_t* day_out, int32_t* year_out) {
  const StampDate date = DateOfStamp(stamp);
  if (!date.ok) return false;
  *month_out = date.month;
  *day_out = date.day;
  *year_out = date.year;
  return true;
}

// Stamp 4377 is 33596 days after the first: 22 cycles and day 1454, whose entry holds 12/25/ and
// year 3, so the digits come from 4 * 22 + 3 = 91. The eight-byte copy must come first, as its
// last two bytes are placeholders the digits then overwrite.
bool StampShortDate(DayStamp stamp, char out[8]) {
  if (stamp < kFirstStamp || stamp > kLastStamp) return false;
  const auto n = static_cast<uint32_t>(stamp - kFirstStamp);
  const uint32_t cycles = n / kCycleDays;
  const CycleDay& day = kCycle[n - cycles * kCycleDays];
  std::memcpy(out, day.text, 8);
  std::memcpy(out + 6, kYearDigits.text[4 * cycles + static_cast<uint8_t>(day.text[6])], 2);
  return true;
}

void DayStampToText(DayStamp stamp, char out[10]) {
  int32_t month, day, year;
  if (!DayStampDate(stamp, &month, &day, &year)) {
    for (int i = 0; i < 10; ++i) out[i] = '%';
    return;
  }
  out[0] = Digit(month / 10);
  out[1] = Digit(month % 10);
  out[2] = '-';
  out[3] = Digit(day / 10);
  out[4] = Digit(day % 10);
  out[5] = '-';
  out[6] = Digit(year / 1000);
  out[7] = Digit(year / 100 % 10);
  out[8] = Digit(year / 10 % 10);
  out[9] = Digit(year % 10);
}

// The buffer has no terminating zero, so the length is passed.
std::string DayStampToText(DayStamp stamp) {
  char out[10];
  DayStampToText(stamp, out);
  return std::string(out, 10);
}

std::string SystemDateText(const CalendarDate& today) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month % 100, today.day % 100,
                today.year % 10000);
  return std::string(text, 10);
}

}  // namespace quorvelt
