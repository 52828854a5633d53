// CALCDATE and the report day: which day a run reports on, as the report
// date "MM/DD/YY" and its DayStamp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dates/calendar.h"
#include "dates/report_day_choice.h"

namespace quorvelt {

enum CalcDateStatus : int16_t {
  kCalcDateDone = 0,
  kCalcDateInvalid = 2,
  kCalcDateTooEarly = 3,  // before 1 January 1899
};

// Moves a date text "MM?DD?YY" or "MM?DD?YYYY" by `offset` days (subtracted
// when `subtract` is not 0). `result` takes the date text's form and is
// written only when the status is done.
void CalcDate(std::string_view date_text, int32_t offset, int16_t subtract, std::string& result,
              int16_t& status, const CalendarDate& today);

struct ReportDay {
  std::string date;  // MM/DD/YY
  DayStamp stamp = kBadDayStamp;
};

ReportDay FixReportDay(const std::string& system_date_text, ReportDayChoice choice,
                       const CalendarDate& today);

}  // namespace quorvelt
