// Numbers and dates written straight into a row's bytes: the export and the
// long summaries write millions of fields, where a formatting call or a
// string append a field costs more than the digits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace quorvelt {

// "00" to "99": two digits at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 0 to 99 as two digits at `at`; returns the end.
inline char* PutPair(char* at, unsigned n) {
  std::memcpy(at, kDigitPairs + 2 * n, 2);
  return at + 2;
}

// The digits of `v`, which is at least 1: from its bit width, corrected by
// one compare (log10 2 is about 1233 / 4096).
inline int DigitCount(uint64_t v) {
  static constexpr uint64_t kPowers[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};
  const int below = (std::bit_width(v) * 1233) >> 12;  // digits - 1 or digits
  return below + (v >= kPowers[below] ? 1 : 0);
}

// `v`'s digits ending at `end`, two at a time from the last; returns the
// first. The caller gives a 32-bit `v` where it fits (a counter always
// does), for cheaper steps.
template <typename Unsigned>
inline char* PutDigitsBack(char* end, Unsigned v) {
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// `n` as PutNumber writes it, ending at `end`; returns its first byte. Made
// from its last digit back, its length is never worked out: a text made
// from its end needs none.
inline char* PutNumberBack(char* end, int64_t n) {
  if (static_cast<uint64_t>(n) < 10) {  // most of a day's activity
    end[-1] = static_cast<char>('0' + n);
    return end - 1;
  }
  if (static_cast<uint64_t>(n) > UINT32_MAX) [[unlikely]] {
    // A negative (a reset's difference) or past 32 bits.
    const uint64_t v = n < 0 ? ~static_cast<uint64_t>(n) + 1 : static_cast<uint64_t>(n);
    char* p = PutDigitsBack(end, v);
    if (n < 0) *--p = '-';
    return p;
  }
  return PutDigitsBack(end, static_cast<uint32_t>(n));
}

// `n` in decimal as std::to_chars writes it (a minus, no leading zeros), at
// most 20 bytes at `at`; returns the end.
inline char* PutNumber(char* at, int64_t n) {
  uint64_t v = static_cast<uint64_t>(n);
  if (n < 0) {
    *at++ = '-';
    v = ~v + 1;  // INT64_MIN's magnitude too
  }
  if (v < 10) {  // most of a day's activity
    *at = static_cast<char>('0' + v);
    return at + 1;
  }
  char* const end = at + DigitCount(v);
  if (v <= UINT32_MAX) {
    PutDigitsBack(end, static_cast<uint32_t>(v));
  } else {
    PutDigitsBack(end, v);
  }
  return end;
}

// As printf's "%*lld": `n` right-aligned in `width` columns (at most 16), a
// wider number as it is; writes up to 16 bytes past `at` whatever it
// returns (the blanks go down as one block), and at most 20 bytes of number.
inline char* PutRight(char* at, int64_t n, size_t width) {
  std::memset(at, ' ', 16);
  const uint64_t magnitude = n < 0 ? ~static_cast<uint64_t>(n) + 1 : static_cast<uint64_t>(n);
  // Setting the lowest bit makes 0 one digit and moves no number past a power of ten.
  const size_t length = static_cast<size_t>(DigitCount(magnitude | 1)) + (n < 0 ? 1 : 0);
  return PutNumber(length < width ? at + (width - length) : at, n);
}

// `v` as printf's "%.1f" writes it (in at most 31 bytes), less a final
// ".0": the chart's lengths and places, thousands of them a picture. A value
// not negative and below a million is rounded by integers: its tenfold,
// rounded to the nearest double, never crosses a tie between two tenths (a
// tie is itself a double there), so only a tenfold that lands on one is left
// to printf, whose rounding of the exact value decides it; so are the rest.
// The tenths of `v` as printf's "%.1f" rounds them, where integers can tell
// (as ShortTenths says below); false for the values printf is left with.
inline bool NearestTenths(double v, int64_t* tenths) {
  if (std::signbit(v) || !(v < 1e6)) return false;  // -0.0 is printf's "-0.0"
  const double tenfold = v * 10;
  const double whole = std::floor(tenfold);
  const double part = tenfold - whole;
  if (part == 0.5) return false;
  *tenths = static_cast<int64_t>(whole) + (part > 0.5 ? 1 : 0);
  return true;
}

inline std::string ShortTenths(double v) {
  if (int64_t tenths = 0; NearestTenths(v, &tenths)) {
    char text[24];
    char* at = PutNumber(text, tenths / 10);
    if (tenths % 10 != 0) {
      *at++ = '.';
      *at++ = static_cast<char>('0' + tenths % 10);
    }
    return std::string(text, at);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace quorvelt
