#include "bulletin/number_mask.h"

#include <cstring>

namespace quorvelt {

NumberMask CompileNumberMask(std::string_view text) {
  NumberMask mask;
  if (text.empty() || text.size() > NumberMask::kMaxWidth) return mask;
  size_t i = 0;
  if (text[i] == '+') {
    mask.plus = true;
    ++i;
  }
  if (text.substr(i, 2) == "$$") {
    mask.currency = true;
    mask.integer_positions += 1;
    i += 2;
  } else if (text.substr(i, 2) == "**") {
    mask.fill = '*';
    mask.integer_positions += 2;
    i += 2;
    if (i < text.size() && text[i] == '$') {
      mask.currency = true;
      ++i;
    }
  }
  if (i == text.size() && mask.plus && text.size() == 1) return mask;
  int commas = 0;
  char previous = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '#') {
      if (mask.has_point) {
        ++mask.fraction_positions;
      } else {
        ++mask.integer_positions;
      }
    } else if (c == '.' && !mask.has_point) {
      mask.has_point = true;
    } else if (c == ',' && previous != ',') {
      ++commas;
      ++mask.integer_positions;
    } else {
      return mask;
    }
    previous = c;
  }
  mask.grouping = commas == 1;
  mask.width = static_cast<int>(text.size());
  mask.valid = true;
  return mask;
}

namespace {

// The field is built from its right end; once it is full, the next
// character turns its leftmost position into "%" and the rest is dropped.
struct Field {
  char* out;
  int position;  // the next free position, counting down
  bool overflow = false;

  void Put(char c) {
    if (overflow) return;
    if (position == 0) {
      out[0] = '%';
      overflow = true;
      return;
    }
    out[--position] = c;
  }
};

}  // namespace

namespace {

constexpr int kMaxDigits = 256;

// A number text as its digits, with the decimal point after `point` of them
// and `leading_zeros` zeros between the point and the first of them.
struct ParsedNumber {
  char digits[kMaxDigits + 2];
  int count = 0;
  int point = 0;
  int leading_zeros = 0;
  bool negative = false;

  char FractionDigit(int k) const {
    if (k < leading_zeros) return '0';
    int at = point + k - leading_zeros;
    return at < count ? digits[at] : '0';
  }
  int FractionCount() const { return count - point + leading_zeros; }
};

ParsedNumber ParseNumber(std::string_view number) {
  ParsedNumber n;
  n.negative = !number.empty() && number[0] == '-';
  size_t i = number.empty() ? 0 : 1;  // position 1 is always the sign
  int point = -1;
  for (; i < number.size(); ++i) {
    char c = number[i];
    if (c >= '0' && c <= '9') {
      if (n.count < kMaxDigits) n.digits[n.count++] = c;
    } else if (c == '.' && point < 0) {
      point = n.count;
    } else {
      break;
    }
  }
  if (point < 0) point = n.count;
  // An exponent: "D" or any later character, a sign and two digits.
  if (i < number.size() && number[i] >= 'D') {
    int exponent = 0;
    char sign = i + 1 < number.size() ? number[i + 1] : '+';
    for (size_t k = i + 2; k < number.size() && k < i + 4; ++k) {
      if (number[k] < '0' || number[k] > '9') break;
      exponent = exponent * 10 + (number[k] - '0');
    }
    point += sign == '-' ? -exponent : exponent;
  }
  while (point > n.count && n.count < kMaxDigits) n.digits[n.count++] = '0';
  if (point > n.count) point = n.count;
  n.leading_zeros = point < 0 ? -point : 0;
  n.point = point < 0 ? 0 : point;
  return n;
}

// Adds one to the decimal digits, the last first; true when it carries out
// of the first.
bool AddOne(char* digits, int count) {
  for (int k = count - 1; k >= 0; --k) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  return true;
}

}  // namespace

int FormatNumber(const NumberMask& mask, std::string_view number, char* out) {
  if (!mask.valid) return 0;
  const ParsedNumber n = ParseNumber(number);
  // Rounded half up to the mask's fraction positions, the carry running on
  // into the integer part.
  const int f = mask.fraction_positions;
  char fraction[NumberMask::kMaxWidth];
  for (int k = 0; k < f; ++k) fraction[k] = n.FractionDigit(k);
  bool carry = n.FractionCount() > f && n.FractionDigit(f) >= '5';
  if (carry) carry = AddOne(fraction, f);
  char integer[kMaxDigits + 1];
  const int integer_count = n.point;
  for (int k = 0; k < integer_count; ++k) integer[k] = n.digits[k];
  if (carry) carry = AddOne(integer, integer_count);

  Field field{out, mask.width};
  for (int k = f - 1; k >= 0; --k) field.Put(fraction[k]);
  if (mask.has_point) field.Put('.');
  int placed = 0;
  auto put_digit = [&](char c) {
    if (mask.grouping && placed > 0 && placed % 3 == 0) field.Put(',');
    field.Put(c);
    ++placed;
  };
  for (int k = integer_count - 1; k >= 0; --k) put_digit(integer[k]);
  if (carry) {
    put_digit('1');
  } else if (integer_count == 0 && mask.integer_positions > 0) {
    put_digit('0');
  }
  if (mask.currency) field.Put('$');
  if (n.negative) {
    field.Put('-');
  } else if (mask.plus) {
    field.Put('+');
  }
  while (!field.overflow && field.position > 0) out[--field.position] = mask.fill;
  return mask.width;
}

int CounterText(int32_t value, char* out) {
  char reversed[12];
  int n = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  out[length++] = value < 0 ? '-' : ' ';
  while (n > 0) out[length++] = reversed[--n];
  return length;
}

namespace {

// Lays out a whole number of `count` digits (`digits`, the most significant
// first) by the mask into its field: the full layout built backwards, then
// fitted. The digits may stand for places: CounterLayout feeds it marks.
int LayOut(const NumberMask& mask, const char* digits, int count, bool negative, char* out) {
  char layout[NumberMask::kMaxWidth + 32];
  char* const end = layout + sizeof layout;
  char* p = end;
  // A whole number has no fraction digits: every fraction position is 0.
  for (int k = 0; k < mask.fraction_positions; ++k) *--p = '0';
  if (mask.has_point) *--p = '.';
  const char* digit = digits + count;
  if (mask.grouping) {
    for (int in_group = 0; digit > digits; ++in_group) {
      if (in_group == 3) {
        *--p = ',';
        in_group = 0;
      }
      *--p = *--digit;
    }
  } else {
    while (digit > digits) *--p = *--digit;
  }
  if (mask.currency) *--p = '$';
  if (negative) {
    *--p = '-';
  } else if (mask.plus) {
    *--p = '+';
  }
  const int length = static_cast<int>(end - p);
  const int width = mask.width;
  if (length <= width) {
    std::memset(out, mask.fill, static_cast<size_t>(width - length));
    std::memcpy(out + (width - length), p, static_cast<size_t>(length));
  } else {
    out[0] = '%';
    std::memcpy(out + 1, end - (width - 1), static_cast<size_t>(width - 1));
  }
  return width;
}

uint32_t Magnitude(int32_t value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

}  // namespace

int FormatCounter(const NumberMask& mask, int32_t value, char* out) {
  if (!mask.valid) return 0;
  uint32_t magnitude = Magnitude(value);
  // Digits two at a time.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[12];
  char* d = digits + sizeof digits;
  while (magnitude >= 100) {
    uint32_t pair = magnitude % 100;
    magnitude /= 100;
    d -= 2;
    d[0] = kPairs[2 * pair];
    d[1] = kPairs[2 * pair + 1];
  }
  if (magnitude >= 10) {
    d -= 2;
    d[0] = kPairs[2 * magnitude];
    d[1] = kPairs[2 * magnitude + 1];
  } else {
    *--d = static_cast<char>('0' + magnitude);
  }
  return LayOut(mask, d, static_cast<int>(digits + sizeof digits - d), value < 0, out);
}

CounterLayout::CounterLayout(const NumberMask& mask) : width_(mask.valid ? mask.width : 0) {
  if (width_ == 0) return;
  // Each digit laid out as a mark of its place from the right (1 the
  // units), which no mask writes of its own.
  char marks[kMostDigits];
  for (int count = 1; count <= kMostDigits; ++count) {
    for (int i = 0; i < count; ++i) marks[i] = static_cast<char>(count - i);
    for (int negative = 0; negative < 2; ++negative) {
      Field& field = fields_[negative][count];
      LayOut(mask, marks, count, negative != 0, field.text);
      field.shown = 0;
      for (int at = 0; at < width_; ++at) {
        const char c = field.text[at];
        if (c >= 1 && c <= kMostDigits) {
          field.at[c - 1] = static_cast<uint8_t>(at);
          ++field.shown;
        }
      }
    }
  }
  LayInWords();
}

// Where every field's digits fit the two moves of a WordField, the fields
// are laid out in words too.
void CounterLayout::LayInWords() {
  if (width_ < kLeastWordWidth || width_ > kWordWidth) return;
  // The units' place is the same in every field: the layout ends with them
  // and what follows them.
  const int units = fields_[0][1].at[0];
  for (int count = 1; count <= kMostDigits; ++count) {
    for (int negative = 0; negative < 2; ++negative) {
      const Field& field = fields_[negative][count];
      WordField& word = words_[count + (negative != 0 ? kMostDigits + 1 : 0)];
      word = {};
      for (int at = 0; at < kWordWidth; ++at) {
        const char c = at < width_ ? field.text[at] : ' ';
        if (c < 1 || c > kMostDigits) {
          word.text |= static_cast<uint64_t>(static_cast<uint8_t>(c)) << (8 * at);
        }
      }
      // Digit i (the units 0) stands i bytes left of the units, or one
      // more past a comma.
      for (int i = 0; i < field.shown; ++i) {
        const int left = units - field.at[i];
        if (left == i) {
          word.kept |= uint64_t{0xFF} << (8 * field.at[i]);
        } else if (left == i + 1) {
          word.moved |= uint64_t{0xFF} << (8 * field.at[i]);
        } else {
          return;
        }
      }
    }
  }
  align_ = static_cast<uint8_t>(8 * (kWordWidth - 1 - units));
  last_four_ = static_cast<uint8_t>(8 * (width_ - 4));
  in_word_ = true;
}

int CounterLayout::FormatWide(uint32_t magnitude, bool negative, char* out) const {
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
  const Field& field = fields_[negative ? 1 : 0][count];
  std::memcpy(out, field.text, static_cast<size_t>(width_));
  // An overflowed field shows only the digits nearest the units.
  for (int i = 0; i < field.shown; ++i) out[field.at[i]] = digits[i];
  return width_;
}

std::string FormatByMask(std::string_view number_text, std::string_view mask_text) {
  NumberMask mask = CompileNumberMask(mask_text);
  std::string out(static_cast<size_t>(mask.width), ' ');
  return std::string(out.data(), static_cast<size_t>(FormatNumber(mask, number_text, out.data())));
}

}  // namespace quorvelt
