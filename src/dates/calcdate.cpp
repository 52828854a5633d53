#include "dates/calcdate.h"

#include "dates/formdate.h"

namespace quorvelt {

void CalcDate(std::string_view date_text, int32_t offset, int16_t subtract, std::string& result,
              int16_t& status, const CalendarDate& today) {
  // Too short a text has no room for a date to be written into.
  if (date_text.size() < 8) {
    status = kCalcDateInvalid;
    return;
  }
  int16_t parts[3];
  const size_t starts[3] = {0, 3, 6};
  for (int i = 0; i < 3; ++i) {
    if (!ReadDatePart(date_text.substr(starts[i]), &parts[i], nullptr)) {
      status = kCalcDateInvalid;
      return;
    }
  }
  const int16_t month = parts[0], day = parts[1], year = FullYear(parts[2]);
  if (CheckDate(month, day, year) != 0) {
    status = kCalcDateInvalid;
    return;
  }
  int64_t count = DateToDayNumber(month, day, year);
  count += subtract != 0 ? -static_cast<int64_t>(offset) : offset;
  if (count < 0) {
    status = kCalcDateTooEarly;
    return;
  }
  status = kCalcDateDone;
  DateParts moved = Dater2a(static_cast<DayNumber>(count));
  result.assign(date_text);
  PutDateText(moved.month, moved.day, moved.year, result, today);
}

ReportDay FixReportDay(const std::string& system_date_text, ReportDayChoice choice,
                       const CalendarDate& today) {
  std::string report_day_text;
  int16_t status = 0;
  if (choice == ReportDayChoice::kSystemDate) {
    report_day_text = system_date_text;
  } else {
    CalcDate(system_date_text, 1, 1, report_day_text, status, today);
  }
  ReportDay report;
  FormDate(report_day_text, "MM/DD/YY", report.date, status, today);
  report.stamp = DayStampFromText(report.date);
  return report;
}

}  // namespace quorvelt
