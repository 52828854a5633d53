// Letter case the DOS way: only a to z change, every other byte (code page
// 437's accented letters among them) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace quorvelt {

constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline void UpperCaseAscii(std::string& text) {
  for (char& c : text) c = ToUpperAscii(c);
}

inline std::string UpperCasedAscii(std::string_view text) {
  std::string upper(text);
  UpperCaseAscii(upper);
  return upper;
}

constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace quorvelt
