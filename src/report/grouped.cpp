#include "report/grouped.h"

#include <cstdio>

namespace quorvelt {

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
