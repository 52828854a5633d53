// FORMDATE: a date text of month, separator, day, separator, year rewritten
// in the form a date mask asks for ("MM/DD/YY", "YYYY-MM-DD", "######", ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"

namespace quorvelt {

// Class bits of FindCharClass.
enum CharClass : uint8_t {
  kClassLetter = 1,
  kClassDigit = 2,
  kClassPunctuation = 4,
  kClassControl = 8,
  kClassHigh = 16,
  kClassBlank = 32,
};

// 1-based position of the first character whose class is in `classes`, or 0.
int FindCharClass(std::string_view text, uint8_t classes);

// Reads a leading number as the date routines do: blanks skipped, an
// optional sign, then digits; no digits give 0. Returns false when the
// value does not fit a signed 16-bit integer. `end` is where the digits stop.
bool ReadDatePart(std::string_view text, int16_t* value, size_t* end);

// The date in the mask's form, or kInvalidDateData when the text holds no
// valid date. An empty date text means `today`.
Result<std::string> FormDate(std::string_view date_text, std::string_view mask,
                             const CalendarDate& today);

}  // namespace quorvelt
