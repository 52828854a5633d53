/*
 * Checks the moved date text and the report day built on it: a table of texts, offsets and signs
 * for CalcDate, then system dates carried through FixReportDay to a date and its stamp.
 */
#include "dates/calcdate.h"

#include <gtest/gtest.h>

namespace quorvelt {
namespace {

// 1 January 1900 is day 365 of the count, so taking off 365 reaches day 0 and is accepted, while
// 366 gives -1 and is refused. The text 01-01-1899 is refused earlier, since CheckDate takes no
// year below 1900 even though a moved date may land in 1899.
TEST(CalcDate, MovesDatesInTheFormOfTheText) {
  const CalendarDate today{12, 25, 1991};
  struct Case {
    const char* text;
    int32_t offset;
    int16_t subtract;
    const char* result;  // "refused": kInvalidDateData
  } cases[] = {
      {"12-25-1991", 1, 1, "12-24-1991"},
      {"01-01-1992", 1, 1, "12-31-1991"},
      {"03-01-1992", 1, 1, "02-29-1992"},
      {"03-01-1900", 1, 1, "02-28-1900"},
      {"01-01-1900", 1, 1, "12-31-1899"},
      {"12/25/91", 1, 1, "12/24/91"},
      {"12-25-91", 1, 1, "12-24-91"},
      {"12/25/91", 10, 0, "01/04/92"},
      {"12/25/1991", 7, 0, "01/01/1992"},
      {"12-25-1991", 365, 1, "12-25-1990"},
      {"12-25-1991", 0, 0, "12-25-1991"},
      {"12/ 5/91", 1, 1, "12/04/91"},
      {"1/5/92", 1, 1, "refused"},
      {"01-01-1899", 1, 1, "refused"},
      {"02-30-1992", 1, 1, "refused"},
      {"01-01-1900", 400, 1, "refused"},
      {"1-1-91", 1, 1, "refused"},
      {"99999-01-1991", 1, 1, "refused"},
      // Too short to take a date back: no year field at all, or a one-digit one.
      {"12/25", 1, 1, "refused"},
      {"12/25/9", 1, 1, "refused"},
      {"12-25-1991", 1, -7, "12-24-1991"},
      // The first day the count holds, and the day before it.
      {"01-01-1900", 365, 1, "01-01-1899"},
      {"01-01-1900", 366, 1, "refused"},
  };
  for (const Case& c : cases) {
    Result<std::string> moved = CalcDate(c.text, c.offset, c.subtract, today);
    EXPECT_EQ(moved.ok() ? *moved : "refused", c.result) << c.text;
    if (!moved.ok()) {
      EXPECT_EQ(moved.status().number(), kInvalidDateData) << c.text;
    }
  }
}

// The stamp is made from the two-digit date, so once the report day is in 2000 its year reads as
// 1900: 12/31/99 gives 7305, but the next day, 01/01/00, gives -29219 instead of 7306.
TEST(ReportDay, DayBeforeOrTheSystemDate) {
  constexpr ReportDayChoice kBefore = ReportDayChoice::kDayBefore;
  struct Case {
    CalendarDate system;
    ReportDayChoice choice;
    const char* date;
    DayStamp stamp;
  } cases[] = {
      {{12, 25, 1991}, kBefore, "12/24/91", 4376},
      {{12, 25, 1991}, ReportDayChoice::kSystemDate, "12/25/91", 4377},
      {{1, 1, 1992}, kBefore, "12/31/91", 4383},
      {{3, 1, 1992}, kBefore, "02/29/92", 4443},
      {{1, 1, 2000}, kBefore, "12/31/99", 7305},
      {{1, 2, 2000}, kBefore, "01/01/00", -29219},
      {{3, 1, 2000}, kBefore, "02/29/00", -29160},
      {{12, 22, 2026}, kBefore, "12/21/26", -19368},
  };
  for (const Case& c : cases) {
    ReportDay day = FixReportDay(SystemDateText(c.system), c.choice, c.system);
    EXPECT_EQ(day.date, c.date) << c.stamp;
    EXPECT_EQ(day.stamp, c.stamp) << c.date;
  }
}

}  // namespace
}  // namespace quorvelt
