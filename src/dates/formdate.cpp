/*
 * Rewrites a date text in the layout a mask asks for. FormDate splits the text into month, day and
 * year through ReadDateParts, completes and checks them with the calendar routines, and only then
 * has LayoutOf turn the mask into a field order, a separator and a year width. The input order is
 * fixed as month, day, year, so the mask shapes the output alone. Nothing is kept between calls.
 */
#include "dates/formdate.h"

#include "base/ascii.h"
#include "dates/calendar.h"

namespace quorvelt {

namespace {

uint8_t ClassOf(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return kClassLetter;
  if (c >= '0' && c <= '9') return kClassDigit;
  if (c == ' ') return kClassBlank;
  if (c < 32 || c == 127) return kClassControl;
  if (c >= 128) return kClassHigh;
  return kClassPunctuation;
}

// Every bit but kClassDigit: 255 - 2.
constexpr uint8_t kAllButDigit = 253;

}  // namespace

int FindCharClass(std::string_view text, uint8_t classes) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (ClassOf(static_cast<uint8_t>(text[i])) & classes) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool ReadDatePart(std::string_view text, int16_t* value, size_t* end) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int32_t n = 0;
  bool fits = true;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    // Holding n at 32768 keeps a long run of digits from overflowing, as 32768 * 10 + 9 fits
    // easily in 32 bits. Exactly 32768 passes here because a minus sign still brings it into
    // range; the check after the sign refuses the positive one.
    if (n > 32768) fits = false, n = 32768;
  }
  if (negative) n = -n;
  if (n > 32767 || n < -32768) fits = false;
  *value = fits ? static_cast<int16_t>(n) : 0;
  if (end) *end = i;
  return fits;
}

namespace {

// How a mask lays a date out: the order of the fields, the separator between
// them (if any) and the year's width.
struct DateLayout {
  char order[3] = {'M', 'D', 'Y'};
  bool separated = false;
  char separator = 0;
  int year_width = 2;
};

DateLayout LayoutOf(std::string_view mask_text) {
  DateLayout layout;
  char mask[64];
  size_t mask_size = 0;
  if (mask_text.empty()) mask_text = "MM/DD/YY";
  bool has_hash = false;
  for (char c : mask_text) {
    c = ToUpperAscii(c);
    if (c == '#') has_hash = true;
    // The first character that is neither a field letter nor # goes between all fields and later
    // ones are ignored, so "MMM DD, YYYY" gives "12 25 1991".
    if (!layout.separated && c != 'M' && c != 'D' && c != 'Y' && c != '#') {
      layout.separator = c;
      layout.separated = true;
    }
    if (mask_size < sizeof mask) mask[mask_size++] = c;
  }
  std::string_view work_mask(mask, mask_size);
  // Without a separator, a mask with # is judged by its length: six characters give a two-digit
  // year, any other length four digits.
  if (has_hash && !layout.separated) {
    work_mask = mask_text.size() == 6 ? "MMDDYY" : "MMDDYYYY";
  }
  layout.year_width = work_mask.find("####") != std::string_view::npos ||
                              work_mask.find("YYYY") != std::string_view::npos
                          ? 4
                          : 2;
  size_t pm = work_mask.find('M'), pd = work_mask.find('D'), py = work_mask.find('Y');
  if (pm != std::string_view::npos && pd != std::string_view::npos &&
      py != std::string_view::npos) {
    // A field's place is the number of fields that start before it: in "YYYY-MM-DD", Y at 0, M at
    // 5 and D at 8 take places 0, 1 and 2. If a letter is missing, the default order stays.
    layout.order[(py < pm) + (pd < pm)] = 'M';
    layout.order[(py < pd) + (pm < pd)] = 'D';
    layout.order[(pd < py) + (pm < py)] = 'Y';
  }
  return layout;
}

// The three numbers of a date text, each ending at the first character after
// it that is not a digit; false when the text holds no such three.
bool ReadDateParts(std::string_view work, int16_t parts[3]) {
  for (int part = 0; part < 3; ++part) {
    size_t end = 0;
    if (!ReadDatePart(work, &parts[part], &end)) return false;
    if (part == 2) break;
    int cut = FindCharClass(work.substr(end), kAllButDigit);
    if (cut == 0) return false;
    // The cut counts from 1, so the separator goes too: "12/25/91" has end 2 and cut 1, which
    // leaves "25/91".
    work.remove_prefix(end + static_cast<size_t>(cut));
  }
  return true;
}

}  // namespace

Result<std::string> FormDate(std::string_view date_text, std::string_view mask_text,
                             const CalendarDate& today) {
  // Declared outside the branch because work still views it while the parts are read.
  std::string system_date;
  std::string_view work = date_text;
  if (work.empty()) {
    system_date = SystemDateText(today);
    work = system_date;
  }
  int16_t parts[3];
  if (!ReadDateParts(work, parts)) return Status::Failure(kInvalidDateData);
  const int16_t month = parts[0], day = parts[1], year = FullYear(parts[2]);
  if (Status checked = CheckDate(month, day, year); !checked.ok()) return checked;

  const DateLayout layout = LayoutOf(mask_text);
  // At most ten characters are used: eight digits and two separators.
  char out[16];
  size_t n = 0;
  for (char field : layout.order) {
    if (layout.separated && n > 0) out[n++] = layout.separator;
    if (field == 'Y') {
      if (layout.year_width == 4) {
        out[n++] = static_cast<char>('0' + year / 1000 % 10);
        out[n++] = static_cast<char>('0' + year / 100 % 10);
      }
      out[n++] = static_cast<char>('0' + year / 10 % 10);
      out[n++] = static_cast<char>('0' + year % 10);
    } else {
      int v = field == 'M' ? month : day;
      out[n++] = static_cast<char>('0' + v / 10);
      out[n++] = static_cast<char>('0' + v % 10);
    }
  }
  return std::string(out, n);
}

}  // namespace quorvelt
