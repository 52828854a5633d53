#include "dates/calcdate.h"

#include "dates/formdate.h"

namespace quorvelt {

Result<std::string> CalcDate(std::string_view date_text, int32_t offset, int16_t subtract,
                             const CalendarDate& today) {
  constexpr Status kInvalid = Status::Failure(kInvalidDateData);
  // Too short a text has no room for a date to be written into.
  if (date_text.size() < 8) return kInvalid;
  int16_t parts[3];
  const size_t starts[3] = {0, 3, 6};
  for (int i = 0; i < 3; ++i) {
    if (!ReadDatePart(date_text.substr(starts[i]), &parts[i], nullptr)) return kInvalid;
  }
  const int16_t month = parts[0], day = parts[1], year = FullYear(parts[2]);
  if (Status checked = CheckDate(month, day, year); !checked.ok()) return checked;
  int64_t count = DateToDayNumber(month, day, year);
  count += subtract != 0 ? -static_cast<int64_t>(offset) : offset;
  if (count < 0) return kInvalid;
  DateParts moved = Dater2a(static_cast<DayNumber>(count));
  std::string result(date_text);
  PutDateText(moved.month, moved.day, moved.year, result, today);
  return result;
}

ReportDay FixReportDay(const std::string& system_date_text, ReportDayChoice choice,
                       const CalendarDate& today) {
  // A system date the routines refuse leaves the report date empty, and
  // its stamp the bad one.
  const std::string report_day_text = choice == ReportDayChoice::kSystemDate
                                          ? system_date_text
                                          : CalcDate(system_date_text, 1, 1, today).value();
  ReportDay report;
  report.date = FormDate(report_day_text, "MM/DD/YY", today).value();
  report.stamp = DayStampFromText(report.date);
  return report;
}

}  // namespace quorvelt
