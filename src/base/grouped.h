// Whole numbers with thousands separators, as sysops and callers read them:
// 1,234,567.
#pragma once

#include <cstdint>
#include <string>

namespace quorvelt {

inline std::string Grouped(int64_t n) {
  // Unsigned, so the lowest value has a magnitude too.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace quorvelt
