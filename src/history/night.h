// A history day as the sysop names it. The history stores a day of 2000 or
// later with a year of 19yy (the report date is read in its two-digit
// form), so stored years 1900 to 1979 are read as 2000 to 2079.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dates/calendar.h"

namespace quorvelt {

// YYYY-MM-DD; empty when the day is out of the range a date can show.
std::string NightDate(DayStamp day);
// The same text of a day number.
std::string IsoDateOf(DayNumber number);
// MM/DD/YY, as the bulletin shows it; empty when out of range.
std::string NightBulletinDate(DayStamp day);
// The night as a DayNumber, for order and gaps (a stored 1900 follows
// 1999); false when out of range.
bool NightNumber(DayStamp day, DayNumber* number);
// YYYY-MM-DD (1980 to 2079) or MM/DD/YY, a real date; false otherwise.
bool ParseNight(std::string_view text, DayStamp* day);

}  // namespace quorvelt
