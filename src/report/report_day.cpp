#include "report/report_day.h"

#include <cstdio>

namespace quorvelt {

namespace {

// Howard Hinnant's days_from_civil and civil_from_days.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

ReportDay ReportDayFromCivil(int year, int month, int day) {
  return {year, month, day, DaysFromCivil(year, month, day)};
}

ReportDay ReportDayFromSerial(int64_t serial) {
  int64_t z = serial + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  const int64_t y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), serial};
}

bool ReportDayOf(DayStamp stamp, ReportDay* day) {
  char text[10];
  DayStampToText(stamp, text);
  if (text[0] == '%') return false;
  auto number = [&](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  int month = number(0, 2), d = number(3, 2), year = number(6, 4);
  if (year < 1980) year += 100;
  *day = ReportDayFromCivil(year, month, d);
  return true;
}

std::string IsoDate(const ReportDay& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year % 10000, day.month % 100,
                day.day % 100);
  return text;
}

std::string BulletinDate(const ReportDay& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month % 100, day.day % 100,
                day.year % 100);
  return text;
}

int Weekday(const ReportDay& day) {
  // 1 January 1970 was a Thursday.
  int64_t w = (day.serial + 3) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

}  // namespace quorvelt
