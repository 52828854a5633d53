// The days of the history as the report tells them. The history stores a
// day of 2000 or later with a year of 19yy (the report date is read in its
// two-digit form), so stored years 1900 to 1979 are read as 2000 to 2079: no
// board ran before 1980.
#pragma once

#include <cstdint>
#include <string>

#include "dates/calendar.h"

namespace quorvelt {

struct ReportDay {
  int year = 0, month = 0, day = 0;
  int64_t serial = 0;  // days from 1 January 1970, proleptic Gregorian
};

// False when the stamp is out of the range a history day can hold.
bool ReportDayOf(DayStamp stamp, ReportDay* day);
ReportDay ReportDayFromCivil(int year, int month, int day);
ReportDay ReportDayFromSerial(int64_t serial);
// YYYY-MM-DD; the export writes millions, so without formatting machinery.
void AppendIsoDate(std::string& out, const ReportDay& day);
// The same ten bytes at `at`; returns the end.
char* PutIsoDate(char* at, const ReportDay& day);
std::string IsoDate(const ReportDay& day);
// MM/DD/YY, as the bulletin writes dates.
std::string BulletinDate(const ReportDay& day);
// 0 Monday to 6 Sunday.
int Weekday(const ReportDay& day);

}  // namespace quorvelt
