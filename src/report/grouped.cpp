#include "report/grouped.h"

#include <cstdio>

namespace quorvelt {

std::string Grouped(int64_t n) {
  // Unsigned, so the lowest value has a magnitude too.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string GroupedTenths(double v) {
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
