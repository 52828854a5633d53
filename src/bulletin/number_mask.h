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
  // The same, then blanks up to eight bytes in all: for a field that blanks
  // follow, which may then be written in one move.
  void FormatBeforeBlanks(int32_t value, char* out) const;
  // Whether each field is made whole in one 64-bit word: so for every
  // valid mask of four to eight characters.
  bool InWords() const { return in_word_; }

 private:
  static constexpr int kMostDigits = 10;  // 2,147,483,648
  // A field of this many bytes is made whole in a 64-bit word and stored
  // in two moves of four.
  static constexpr int kLeastWordWidth = 4, kWordWidth = 8;
  uint64_t Word(int32_t value, uint32_t magnitude) const;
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
  bool in_word_ = false;  // a field of kLeastWordWidth to kWordWidth that moves its digits as above
  uint8_t align_ = 0;     // bits
  uint8_t last_four_ = 0;             // the bits before the field's last four bytes
  Field fields_[2][kMostDigits + 1];  // [negative][digits]
  // The same, for a field made in a word: [digits], then [digits] of a
  // negative counter.
  WordField words_[2 * (kMostDigits + 1)];
};

namespace number_word {

// Four bytes of a word, the lowest first, whatever the machine's order.
inline void PutFour(uint64_t word, char* out) {
  const auto four = static_cast<uint32_t>(word);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &four, 4);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(four >> (8 * i));
  }
}

// The characters of the numbers 0 to 99 in two digits and of 0 to 999 in
// three, the first in the lowest byte: a number's digits are a few of these
// put side by side.
struct DigitTables {
  uint16_t pair[100];
  uint32_t triple[1000];
};
inline constexpr DigitTables kDigitTables = [] {
  DigitTables t{};
  for (uint32_t k = 0; k < 100; ++k)
    t.pair[k] = static_cast<uint16_t>((48 + k / 10) | (48 + k % 10) << 8);
  for (uint32_t k = 0; k < 1000; ++k) {
    t.triple[k] = (48 + k / 100) | (48 + k / 10 % 10) << 8 | (48 + k % 10) << 16;
  }
  return t;
}();

inline void PutEight(uint64_t word, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(word >> (8 * i));
  }
}

// The eight decimal digits of a number below 100,000,000 as characters, the
// most significant in byte 0: two splits at the thousands, three looked up.
inline uint64_t Digits(uint32_t value) {
  const uint32_t thousands = value / 1000, units = value - thousands * 1000;
  const uint32_t millions = thousands / 1000, rest = thousands - millions * 1000;
  return kDigitTables.pair[millions] | uint64_t{kDigitTables.triple[rest]} << 16 |
         uint64_t{kDigitTables.triple[units]} << 40;
}

// The count of decimal digits of a number, 1 for 0, by its count of bits:
// the numbers of one count of bits have the digits of the least of them,
// or one more from the power of ten among them, if there is one.
struct DigitsOfBits {
  uint32_t digits[33];
  uint32_t more_from[33];
};
inline constexpr DigitsOfBits kDigitsOfBits = [] {
  DigitsOfBits t{};
  for (int bits = 1; bits <= 32; ++bits) {
    const uint64_t least = uint64_t{1} << (bits - 1), most = (uint64_t{1} << bits) - 1;
    uint32_t digits = 1;
    uint64_t power = 10;
    for (; power <= least; power *= 10) ++digits;
    t.digits[bits] = digits;
    t.more_from[bits] = power <= most ? static_cast<uint32_t>(power) : UINT32_MAX;
  }
  return t;
}();
inline int DigitCount(uint32_t value) {
  const int bits = std::bit_width(value | 1);
  return static_cast<int>(kDigitsOfBits.digits[bits] +
                          (value >= kDigitsOfBits.more_from[bits] ? 1 : 0));
}

}  // namespace number_word

// A field made in a word: its bytes past the field's width are blanks.
inline uint64_t CounterLayout::Word(int32_t value, uint32_t magnitude) const {
  // A field this narrow shows at most its lowest eight digits.
  const uint32_t low = magnitude < 100000000 ? magnitude : magnitude % 100000000;
  const int count = number_word::DigitCount(magnitude);
  const uint64_t text = number_word::Digits(low) >> align_;
  const WordField& field = words_[count + (value < 0 ? kMostDigits + 1 : 0)];
  return field.text | (text & field.kept) | (text >> 8 & field.moved);
}

inline int CounterLayout::Format(int32_t value, char* out) const {
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (!in_word_) return width_ == 0 ? 0 : FormatWide(magnitude, value < 0, out);
  const uint64_t word = Word(value, magnitude);
  // Two moves that overlap: the field's first four bytes and its last.
  number_word::PutFour(word, out);
  number_word::PutFour(word >> last_four_, out + width_ - 4);
  return width_;
}

inline void CounterLayout::FormatBeforeBlanks(int32_t value, char* out) const {
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (!in_word_) {
    if (width_ != 0) FormatWide(magnitude, value < 0, out);
    return;
  }
  const uint64_t word = Word(value, magnitude);
  number_word::PutEight(word, out);
}

// Convenience: the formatted text, empty for an invalid mask.
std::string FormatByMask(std::string_view number_text, std::string_view mask);

}  // namespace quorvelt
