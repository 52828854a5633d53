// Little-endian two's complement integers, read and written byte by byte,
// as the DOS program's files hold them.
#pragma once

#include <cstdint>

namespace quorvelt {

inline void PutLe16(char* out, int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  out[0] = static_cast<char>(v & 0xFF);
  out[1] = static_cast<char>(v >> 8);
}

inline void PutLe32(char* out, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline int16_t GetLe16(const char* in) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint8_t>(in[0]) | (static_cast<uint8_t>(in[1]) << 8)));
}

inline int32_t GetLe32(const char* in) {
  // Spelled out, not a loop: the compiler then makes it one load.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(in[0])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(in[1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(in[2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(in[3])) << 24);
}

}  // namespace quorvelt
