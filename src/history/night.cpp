/*
 * Turns day stamps into dates to show, and typed dates back into stamps. A stamp without a date
 * gives an empty string or false, which callers must check for. ParseNight trusts no stamp until
 * it has been formatted again and matches the date typed.
 */
#include "history/night.h"

#include <cstdio>

namespace quorvelt {

namespace {

// Does not check the length: the caller must know that the text reaches from + count. A failure
// leaves *value partly read.
bool Digits(std::string_view text, size_t from, size_t count, int* value) {
  *value = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string NightDate(DayStamp day) {
  DayNumber number = 0;
  return NightNumber(day, &number) ? IsoDateOf(number) : "";
}

std::string IsoDateOf(DayNumber number) {
  const CivilDay day = CivilDayOfNumber(number);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

bool NightNumber(DayStamp day, DayNumber* number) {
  CivilDay night;
  if (!CivilDayOfStamp(day, &night)) return false;
  *number = night.number;
  return true;
}

std::string NightBulletinDate(DayStamp day) {
  int32_t month, d, year;
  if (!DayStampDate(day, &month, &d, &year)) return "";
  char text[8];
  PutShortDate(month, d, year, text);
  // The date fills all eight characters with no terminator, so the length must be given.
  return std::string(text, 8);
}

bool ParseNight(std::string_view text, DayStamp* day) {
  int year = 0, month = 0, d = 0;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    if (!Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) || !Digits(text, 8, 2, &d)) {
      return false;
    }
    // A span of just a hundred years, so that the two-digit year kept below stands for one year
    // only: 91 for 1991, 24 for 2024.
    if (year < 1980 || year > 2079) return false;
  } else if (text.size() == 8 && text[2] == '/' && text[5] == '/') {
    if (!Digits(text, 0, 2, &month) || !Digits(text, 3, 2, &d) || !Digits(text, 6, 2, &year)) {
      return false;
    }
  } else {
    return false;
  }
  char report_date[8];
  PutShortDate(month, d, year, report_date);
  // Stored as quorvelt stores a report date; a day that does not exist
  // (31 April) does not come back as itself.
  const DayStamp stamp = DayStampFromText(std::string_view(report_date, 8));
  if (stamp == kBadDayStamp || NightBulletinDate(stamp) != std::string_view(report_date, 8)) {
    return false;
  }
  *day = stamp;
  return true;
}

}  // namespace quorvelt
