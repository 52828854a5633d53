// Date texts: CALCDATE, FORMDATE with any mask, DayStampFromText and back.
#include "dates/calcdate.h"
#include "dates/formdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first NUL parts the date from the mask; without one the whole input is the date.
  size_t cut = input.find('\0');
  std::string_view date = input.substr(0, cut);
  std::string_view mask = cut == std::string_view::npos ? "MM/DD/YY" : input.substr(cut + 1);
  const CalendarDate today{12, 25, 1991};
  Result<std::string> formed = FormDate(date, mask, today);
  // A failed FormDate must still hold an empty text.
  if (!formed.ok() && !formed->empty()) __builtin_trap();
  // Byte 0 gives -100000 and byte 255 gives 149135, so days move both ways; empty input has no
  // byte to read.
  int32_t offset = size > 0 ? static_cast<int32_t>(data[0]) * 977 - 100000 : 1;
  Result<std::string> moved = CalcDate(date, offset, static_cast<int16_t>(size & 1), today);
  if (moved.ok() && moved->size() != date.size()) __builtin_trap();
  DayStamp stamp = DayStampFromText(date);
  char text[10];
  DayStampToText(stamp, text);
  // Only stamps within these bounds must survive the round trip.
  if (stamp >= -29219 && stamp <= 31368 && DayStampFromText(std::string_view(text, 10)) != stamp) {
    __builtin_trap();
  }
  return 0;
}
