// Laying a number out in a fixed-width field by a picture mask: "#" digit
// positions, "," thousands grouping, "." and fraction positions, and the
// prefixes "+", "$$", "**" and "**$". The number comes as decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvelt {

// A mask read once, for formatting many numbers.
struct NumberMask {
  static constexpr int kMaxWidth = 62;

  bool valid = false;
  int width = 0;
  int integer_positions = 0;
  int fraction_positions = 0;
  bool has_point = false;
  bool plus = false;
  bool currency = false;
  bool grouping = false;  // exactly one comma
  char fill = ' ';
};

NumberMask CompileNumberMask(std::string_view mask);

// Writes exactly mask.width characters to `out` and returns that width, or
// writes nothing and returns 0 for an invalid mask.
int FormatNumber(const NumberMask& mask, std::string_view number_text, char* out);

// A counter's decimal text: a blank or "-", then the digits. Returns its length.
int CounterText(int32_t value, char* out);

// The same layout as FormatNumber of CounterText(value), straight from the
// integer: the bulletin formats four counters per row.
int FormatCounter(const NumberMask& mask, int32_t value, char* out);

// A mask laid out once for each count of digits and sign a counter can
// have: a row's counter is then a copy of its field with the digits put in
// their places. Writes what FormatCounter writes.
class CounterLayout {
 public:
  explicit CounterLayout(const NumberMask& mask);
  int Format(int32_t value, char* out) const;

 private:
  static constexpr int kMostDigits = 10;  // 2,147,483,648
  struct Field {
    char text[NumberMask::kMaxWidth];
    uint8_t shown = 0;           // the digits the field shows, the units first
    uint8_t at[kMostDigits] = {};  // where each of them goes
  };
  int width_;
  Field fields_[2][kMostDigits + 1];  // [negative][digits]
};

// Convenience: the formatted text, empty for an invalid mask.
std::string FormatByMask(std::string_view number_text, std::string_view mask);

}  // namespace quorvelt
