// Code page 437 to UTF-8, for bytes that reach a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvelt {

// The Unicode code point shown for a screen cell's byte (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
void AppendUtf8(std::string& out, char32_t code_point);
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace quorvelt
