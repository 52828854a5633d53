#include "report/grouped.h"

#include <cstdio>

#include "report/digits.h"

namespace quorvelt {

void AppendGrouped(std::string& out, int64_t n) {
  // Unsigned, so the lowest value has a magnitude too.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char text[32];  // 20 digits, 6 commas and the sign
  char* at = text + sizeof text;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  if (n < 0) *--at = '-';
  out.append(at, static_cast<size_t>(text + sizeof text - at));
}

std::string GroupedTenths(double v) {
  int64_t tenths = 0;
  if (NearestTenths(v, &tenths)) {  // the page's figures, without printf
    std::string out = Grouped(tenths / 10);
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
    return out;
  }
  char text[400];  // the widest double there is
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string out = text;
  const size_t first = out[0] == '-' ? 1 : 0;
  const size_t point = out.find('.');
  if (point == std::string::npos) return out;  // inf, nan
  for (size_t at = point; at > first + 3; at -= 3) out.insert(at - 3, 1, ',');
  return out;
}

}  // namespace quorvelt
