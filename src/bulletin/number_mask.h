// Laying a number out in a fixed-width field by a picture mask: "#" digit
// positions, "," thousands grouping, "." and fraction positions, and the
// prefixes "+", "$$", "**" and "**$". The number comes as decimal text.
#pragma once

#include <cstdint>
#include <cstring>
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
  // Inline: a row formats four.
  int Format(int32_t value, char* out) const;

 private:
  static constexpr int kMostDigits = 10;  // 2,147,483,648
  struct Field {
    char text[NumberMask::kMaxWidth];
    uint8_t shown = 0;             // the digits the field shows, the units first
    uint8_t at[kMostDigits] = {};  // where each of them goes
  };
  int width_;
  Field fields_[2][kMostDigits + 1];  // [negative][digits]
};

inline int CounterLayout::Format(int32_t value, char* out) const {
  if (width_ == 0) return 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // The digits two at a time, the units first: a pair's two characters
  // stored in that order.
  static constexpr char kUnitsFirst[] =
      "00102030405060708090011121314151617181910212223242526272829203132333435363738393"
      "04142434445464748494051525354555657585950616263646566676869607172737475767778797"
      "0818283848586878889809192939495969798999";
  char digits[kMostDigits + 2];
  int count = 0;
  for (; magnitude >= 100; count += 2) {
    const uint32_t pair = magnitude % 100;
    magnitude /= 100;
    std::memcpy(digits + count, kUnitsFirst + 2 * pair, 2);
  }
  std::memcpy(digits + count, kUnitsFirst + 2 * magnitude, 2);
  count += magnitude >= 10 ? 2 : 1;
  const Field& field = fields_[value < 0 ? 1 : 0][count];
  // A field of 4 to 16 bytes, the usual, in two overlapping moves.
  const int width = width_;
  if (width >= 8 && width <= 16) {
    std::memcpy(out, field.text, 8);
    std::memcpy(out + width - 8, field.text + width - 8, 8);
  } else if (width >= 4 && width < 8) {
    std::memcpy(out, field.text, 4);
    std::memcpy(out + width - 4, field.text + width - 4, 4);
  } else {
    std::memcpy(out, field.text, static_cast<size_t>(width));
  }
  // An overflowed field shows only the digits nearest the units.
  const uint8_t* at = field.at;
  switch (field.shown) {
    case 10:
      out[at[9]] = digits[9];
      [[fallthrough]];
    case 9:
      out[at[8]] = digits[8];
      [[fallthrough]];
    case 8:
      out[at[7]] = digits[7];
      [[fallthrough]];
    case 7:
      out[at[6]] = digits[6];
      [[fallthrough]];
    case 6:
      out[at[5]] = digits[5];
      [[fallthrough]];
    case 5:
      out[at[4]] = digits[4];
      [[fallthrough]];
    case 4:
      out[at[3]] = digits[3];
      [[fallthrough]];
    case 3:
      out[at[2]] = digits[2];
      [[fallthrough]];
    case 2:
      out[at[1]] = digits[1];
      [[fallthrough]];
    case 1:
      out[at[0]] = digits[0];
      [[fallthrough]];
    default:
      break;
  }
  return width_;
}

// Convenience: the formatted text, empty for an invalid mask.
std::string FormatByMask(std::string_view number_text, std::string_view mask);

}  // namespace quorvelt
