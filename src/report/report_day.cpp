/*
 * Joins the forms of a day, stamp, civil date and serial number, in one ReportDay and writes that
 * day as text. ReportDayOf builds its result through ReportDayFromCivil, so the serial follows the
 * corrected year. The text functions read year, month and day while Weekday reads only the serial,
 * so both halves must tell the same day.
 */
#include "report/report_day.h"

#include <cstdio>
#include <cstring>

#include "report/digits.h"

namespace quorvelt {

ReportDay ReportDayFromCivil(int year, int month, int day) {
  return {year, month, day, DaysFromCivil(year, month, day)};
}

ReportDay ReportDayFromSerial(int64_t serial) {
  int64_t y, m, d;
  CivilFromDays(serial, &y, &m, &d);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), serial};
}

bool ReportDayOf(DayStamp stamp, ReportDay* day) {
  char text[10];
  DayStampToText(stamp, text);
  // A stamp that cannot be shown starts with '%' and is refused before its characters are read as
  // digits.
  if (text[0] == '%') return false;
  auto number = [&](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  // The text is MM/DD/YYYY without a terminator: 03/09/1901 gives 3, 9 and 1901, which the next
  // line turns into 2001.
  int month = number(0, 2), d = number(3, 2), year = number(6, 4);
  if (year < 1980) year += 100;
  *day = ReportDayFromCivil(year, month, d);
  return true;
}

char* PutIsoDate(char* at, const ReportDay& day) {
  if (day.year < 0 || day.year > 9999 || day.month < 0 || day.month > 99 || day.day < 0 ||
      day.day > 99) {
    // No history day; a digit at a time, as ever.
    const char text[10] = {static_cast<char>('0' + day.year / 1000 % 10),
                           static_cast<char>('0' + day.year / 100 % 10),
                           static_cast<char>('0' + day.year / 10 % 10),
                           static_cast<char>('0' + day.year % 10),
                           '-',
                           static_cast<char>('0' + day.month / 10),
                           static_cast<char>('0' + day.month % 10),
                           '-',
                           static_cast<char>('0' + day.day / 10),
                           static_cast<char>('0' + day.day % 10)};
    std::memcpy(at, text, sizeof text);
    return at + sizeof text;
  }
  // The range check above leaves two digits to each pair: 1995 goes out as 19 and 95.
  at = PutPair(at, static_cast<unsigned>(day.year / 100));
  at = PutPair(at, static_cast<unsigned>(day.year % 100));
  *at++ = '-';
  at = PutPair(at, static_cast<unsigned>(day.month));
  *at++ = '-';
  return PutPair(at, static_cast<unsigned>(day.day));
}

void AppendIsoDate(std::string& out, const ReportDay& day) {
  char text[10];
  // PutIsoDate writes no terminator, so the length comes from the end it returns.
  out.append(text, static_cast<size_t>(PutIsoDate(text, day) - text));
}

std::string IsoDate(const ReportDay& day) {
  std::string text;
  AppendIsoDate(text, day);
  return text;
}

std::string BulletinDate(const ReportDay& day) {
  char text[16];
  // The remainders keep each field to three characters at most, sign included, so the buffer
  // always suffices.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month % 100, day.day % 100,
                day.year % 100);
  return text;
}

int Weekday(const ReportDay& day) {
  // 1 January 1970 was a Thursday.
  int64_t w = (day.serial + 3) % 7;
  // C++ remainders keep the sign: 28 December 1969, serial -4, gives -1, which becomes 6, Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

}  // namespace quorvelt
