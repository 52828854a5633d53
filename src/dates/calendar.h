// The two day counts and every conversion between a date and a count.
//
// DayNumber: signed 32-bit Gregorian days, 0 = 1 January 1899.
// DayStamp:  signed 16-bit days, 1 = 1 January 1980, every fourth year a
//            leap year (1900 included); -32768 marks a text that could not
//            be converted. Histories store this count, so its quirks stay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"

namespace quorvelt {

using DayNumber = int32_t;
using DayStamp = int16_t;

constexpr DayStamp kBadDayStamp = -32768;
constexpr int16_t kMonthStarts[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

struct DateParts {
  int16_t month = 0;
  int16_t day = 0;
  int16_t year = 0;
};

bool IsGregorianLeapYear(int32_t year);

// A day as the calendar names it (proleptic Gregorian, the year in full)
// with its DayNumber, for order and spans: how the report and the history
// tool tell the history's nights. Exact for years 0 to 9999, without the
// DOS quirks of DateToDayNumber and Dater2a.
struct CivilDay {
  int year = 0, month = 0, day = 0;
  DayNumber number = 0;
};

// The ends of a range of days left open.
constexpr DayNumber kBeforeEveryDay = INT32_MIN, kAfterEveryDay = INT32_MAX;

CivilDay CivilDayOf(int year, int month, int day);
CivilDay CivilDayOfNumber(DayNumber number);
// A history's stamp as a day. The history stores a day of 2000 or later
// with a year of 19yy (the report date is read in its two-digit form), so
// stored years 1900 to 1979 are read as 2000 to 2079: no board ran before
// 1980. False when the stamp is out of the range a history day can hold.
bool CivilDayOfStamp(DayStamp stamp, CivilDay* day);
// 0 Monday to 6 Sunday.
int Weekday(const CivilDay& day);

// The date routines' failure: DOS's error number for "Invalid date data".
constexpr int16_t kInvalidDateData = 81;

// Success for a valid date, kInvalidDateData otherwise; a year of 0 to 99
// means 1900 to 1999.
Status CheckDate(int16_t month, int16_t day, int16_t year);
// A year of 0 to 99 from a date text stands for 1900 to 1999.
constexpr int16_t FullYear(int16_t year) {
  return year >= 0 && year < 100 ? static_cast<int16_t>(year + 1900) : year;
}
// Expects a checked date; a year below 100 is taken as 1900 + year.
DayNumber DateToDayNumber(int16_t month, int16_t day, int16_t year);
// DATER2A: expects a count of -1 or more.
DateParts Dater2a(DayNumber count);
// Writes the date over the start of `text` ("MM?DD?YY.." with the text's
// own separator); never changes its length. A month of 0 writes `today`.
void PutDateText(int16_t month, int16_t day, int16_t year, std::string& text,
                 const CalendarDate& today);

DayStamp DayStampFromText(std::string_view text);
// Writes ten characters: MM-DD-YYYY, or ten "%" when out of range.
void DayStampToText(DayStamp stamp, char out[10]);
std::string DayStampToText(DayStamp stamp);
// The numbers DayStampToText writes; false for a stamp it writes as all "%".
bool DayStampDate(DayStamp stamp, int32_t* month, int32_t* day, int32_t* year);
// Writes eight characters, MM/DD/YY (the year's last two digits), the form
// of a bulletin's rows and a stored report date; the numbers are not below 0.
inline void PutShortDate(int32_t month, int32_t day, int32_t year, char out[8]) {
  const auto m = static_cast<uint32_t>(month), d = static_cast<uint32_t>(day);
  const auto y = static_cast<uint32_t>(year) % 100;
  out[0] = static_cast<char>('0' + m / 10);
  out[1] = static_cast<char>('0' + m % 10);
  out[2] = '/';
  out[3] = static_cast<char>('0' + d / 10);
  out[4] = static_cast<char>('0' + d % 10);
  out[5] = '/';
  out[6] = static_cast<char>('0' + y / 10);
  out[7] = static_cast<char>('0' + y % 10);
}

// PutShortDate's eight characters for the stamp's DayStampDate; false,
// writing nothing, for a stamp it refuses. A bulletin writes one a row.
bool StampShortDate(DayStamp stamp, char out[8]);

// The operating system's date as MM-DD-YYYY.
std::string SystemDateText(const CalendarDate& today);

}  // namespace quorvelt
