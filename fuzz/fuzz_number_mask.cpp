// A number text with any mask: the result is always as wide as the mask.
#include "bulletin/number_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string_view number = input.substr(0, cut);
  std::string_view mask_text = cut == std::string_view::npos ? "###,###" : input.substr(cut + 1);
  NumberMask mask = CompileNumberMask(mask_text);
  std::string result = FormatByMask(number, mask_text);
  // Validity and a non-empty result must agree, so an empty mask has to compile as invalid.
  if (mask.valid != !result.empty() || (mask.valid && result.size() != mask_text.size())) {
    __builtin_trap();
  }
  if (size >= 4 && mask.valid) {
    // Four bytes, lowest first, so FF FF FF FF is -1; the top one is made unsigned because
    // shifting 0x80 or more by 24 overflows an int.
    int32_t value = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                         static_cast<uint32_t>(data[3]) << 24);
    char text[12], general[64], fast[64];
    int n = CounterText(value, text);
    int a = FormatNumber(mask, std::string_view(text, static_cast<size_t>(n)), general);
    int b = FormatCounter(mask, value, fast);
    // Formatting through text and formatting the value directly must agree in length and in every
    // character.
    if (a != b || std::string_view(general, a) != std::string_view(fast, b)) __builtin_trap();
  }
  return 0;
}
