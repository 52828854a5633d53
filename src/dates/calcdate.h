// CALCDATE and the report day: which day a run reports on, as the report
// date "MM/DD/YY" and its DayStamp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dates/calendar.h"
#include "dates/report_day_choice.h"

namespace quorvelt {

// Moves a date text "MM?DD?YY" or "MM?DD?YYYY" by `offset` days (subtracted
// when `subtract` is not 0), giving the moved date in the text's form; a
// text that holds no valid date, or a date moved before 1 January 1899, is
// kInvalidDateData.
Result<std::string> CalcDate(std::string_view date_text, int32_t offset, int16_t subtract,
                             const CalendarDate& today);

struct ReportDay {
  std::string date;  // MM/DD/YY
  DayStamp stamp = kBadDayStamp;
};

ReportDay FixReportDay(const std::string& system_date_text, ReportDayChoice choice,
                       const CalendarDate& today);

}  // namespace quorvelt
