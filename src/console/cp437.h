// Code page 437 to UTF-8, for bytes that reach a terminal or a web page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvelt {

// The single-line box-drawing characters of code page 437 that frame the
// bulletin and rule the banner.
namespace box {
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);
constexpr char kLeftTee = static_cast<char>(195);
constexpr char kRightTee = static_cast<char>(180);
}  // namespace box

// The Unicode code point shown for a screen cell's byte (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
void AppendUtf8(std::string& out, char32_t code_point);
std::string Cp437ToUtf8(std::string_view bytes);
// A code page 437 byte as HTML text: the markup characters escaped, the rest
// as UTF-8.
void AppendHtmlCharacter(std::string& out, uint8_t byte);
// A UTF-8 text (the program's own, or one already converted) as HTML text, the
// same markup characters escaped; fit for an element's text or a quoted
// attribute.
void AppendHtmlText(std::string& out, std::string_view utf8);

}  // namespace quorvelt
