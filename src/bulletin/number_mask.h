// Laying a number out in a fixed-width field by a picture mask: "#" digit
// positions, "," thousands grouping, "." and fraction positions, and the
// prefixes "+", "$$", "**" and "**$". The number comes as decimal text.
#pragma once

#include <bit>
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
  // Whether each field is made whole in one 64-bit word: so for every
  // valid mask of up to eight characters.
  bool InWords() const { return in_word_; }

 private:
  static constexpr int kMostDigits = 10;  // 2,147,483,648
  // A field of up to this many bytes is made whole in a 64-bit word.
  static constexpr int kWordWidth = 8;
  struct Field {
    char text[NumberMask::kMaxWidth];
    uint8_t shown = 0;             // the digits the field shows, the units first
    uint8_t at[kMostDigits] = {};  // where each of them goes
  };
  // A field in a word, byte i its i-th character: the field with no
  // digits, and where the digits go. The lowest eight digits come as a word,
  // the units in byte 7, moved right by `align_` bytes to the units' place
  // in the field; the digits of that place's group keep there (`kept`) and
  // those of the group before move one byte right past its comma (`moved`).
  // A mask whose fields need more moves than these is laid out wide.
  struct WordField {
    uint64_t text = 0, kept = 0, moved = 0;
  };
  void LayInWords();
  int FormatWide(uint32_t magnitude, bool negative, char* out) const;

  int width_;
  bool in_word_ = false;  // a field of at most kWordWidth that moves its digits as above
  uint8_t align_ = 0;     // bits
  Field fields_[2][kMostDigits + 1];     // [negative][digits]
  WordField words_[2][kMostDigits + 1];  // the same, for a field of at most kWordWidth
};

namespace number_word {

// The bytes of a word in the order of their significance, the lowest first,
// whatever the machine's order.
inline void Store(uint64_t word, char* out, int bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    if (bytes == 8) {
      std::memcpy(out, &word, 8);
      return;
    }
    if (bytes >= 4) {
      // Two moves that overlap: the field's first four bytes and its last.
      const auto first = static_cast<uint32_t>(word);
      const auto last = static_cast<uint32_t>(word >> (8 * (bytes - 4)));
      std::memcpy(out, &first, 4);
      std::memcpy(out + bytes - 4, &last, 4);
      return;
    }
  }
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(word >> (8 * i));
}

// The eight decimal digits of a number below 100,000,000, as the values 0
// to 9, the most significant in byte 0: a few multiplies for all of them,
// each step splitting every lane of the word in two at once.
inline uint64_t Digits(uint32_t value) {
  // Two lanes of 32 bits: the upper four digits and the lower four.
  uint64_t x = value / 10000 | static_cast<uint64_t>(value % 10000) << 32;
  // Four lanes of 16 bits, two digits each: x / 100 as x * 5243 >> 19,
  // exact below 43,699.
  uint64_t hundreds = (x * 5243 >> 19) & 0x0000007F0000007Full;
  x = hundreds | (x - 100 * hundreds) << 16;
  // Eight lanes of 8 bits: x / 10 as x * 103 >> 10, exact below 179.
  const uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000Full;
  return tens | (x - 10 * tens) << 8;
}

}  // namespace number_word

inline int CounterLayout::Format(int32_t value, char* out) const {
  if (width_ == 0) return 0;
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (!in_word_) return FormatWide(magnitude, value < 0, out);
  // A field this narrow shows at most its lowest eight digits.
  const uint32_t low = magnitude < 100000000 ? magnitude : magnitude % 100000000;
  const uint64_t digits = number_word::Digits(low);
  // The leading zeros are the low bytes that are 0; the units count as a
  // digit even when 0.
  int count =
      kWordWidth -
      static_cast<int>(static_cast<unsigned>(std::countr_zero(digits | uint64_t{1} << 56)) / 8);
  // A field this narrow overflows alike with nine digits and with ten.
  if (magnitude >= 100000000) count = 9;
  const uint64_t text = (digits + 0x3030303030303030ull) >> align_;  // each digit + '0'
  const WordField& field = words_[value < 0 ? 1 : 0][count];
  const uint64_t word = field.text | (text & field.kept) | (text >> 8 & field.moved);
  number_word::Store(word, out, width_);
  return width_;
}

// Convenience: the formatted text, empty for an invalid mask.
std::string FormatByMask(std::string_view number_text, std::string_view mask);

}  // namespace quorvelt
