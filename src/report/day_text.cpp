/*
 * Turns a day into date text. AppendIsoDate and IsoDate both go through PutIsoDate, which puts
 * down exactly ten bytes and no terminating null. BulletinDate goes through snprintf instead.
 */
#include "report/day_text.h"

#include <cstdio>
#include <cstring>

#include "bulletin/number_mask.h"
#include "report/digits.h"

namespace quorvelt {

// The range check keeps the indices into the pair table within 0 to 99. A year of 12345 fails it
// and comes out as 2345, its leading digit dropped.
char* PutIsoDate(char* at, const CivilDay& day) {
  if (day.year < 0 || day.year > 9999 || day.month < 0 || day.month > 99 || day.day < 0 ||
      day.day > 99) {
    // No history day; a digit at a time, as ever.
    const char text[10] = {static_cast<char>('0' + day.year / 1000 % 10),
                           static_cast<char>('0' + day.year / 100 % 10),
                           static_cast<char>('0' + day.year / 10 % 10),
                           static_cast<char>('0' + day.year % 10),
                           '-',
                           static_cast<char>('0' + day.month / 10),
                           static_cast<char>('0' + day.month % 10),
                           '-',
                           static_cast<char>('0' + day.day / 10),
                           static_cast<char>('0' + day.day % 10)};
    std::memcpy(at, text, sizeof text);
    return at + sizeof text;
  }
  // Its first eight bytes as one word of digit pairs (the bulletin's
  // counters' tables), then the day's pair.
  const auto& pair = number_word::kDigitTables.pair;
  const auto year = static_cast<unsigned>(day.year);
  // For 2026-12-09 the word holds 20, 26, a hyphen, 12 and a hyphen from its lowest byte up; the
  // 09 follows by itself.
  const uint64_t first = pair[year / 100] | uint64_t{pair[year % 100]} << 16 | uint64_t{'-'} << 32 |
                         uint64_t{pair[day.month]} << 40 | uint64_t{'-'} << 56;
  number_word::PutEight(first, at);
  const unsigned date = pair[day.day];
  // The low byte of a pair is its tens digit.
  at[8] = static_cast<char>(date & 0xff);
  at[9] = static_cast<char>(date >> 8);
  return at + 10;
}

void AppendIsoDate(std::string& out, const CivilDay& day) {
  char text[10];
  out.append(text, static_cast<size_t>(PutIsoDate(text, day) - text));
}

std::string IsoDate(const CivilDay& day) {
  std::string text;
  AppendIsoDate(text, day);
  return text;
}

std::string BulletinDate(const CivilDay& day) {
  char text[16];
  // The remainders have at most two digits, so 2026 becomes 26 and the text fits its 16 bytes.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month % 100, day.day % 100,
                day.year % 100);
  return text;
}

}  // namespace quorvelt
