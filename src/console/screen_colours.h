// The colours of the run's own screen lines, each in one place: the banner,
// the reading and writing rows with their dots, and the wait between copy
// attempts.
#pragma once

#include <cstdint>

namespace quorvelt::screen_colour {

constexpr uint8_t kRule = 10;     // the banner's rule
constexpr uint8_t kText = 11;     // the banner's lines and the wait's words and dots
constexpr uint8_t kReading = 12;  // "Reading PCBSTATS.DAT" and its dots
constexpr uint8_t kWriting = 13;  // "Creating New Bulletin" and its dots
constexpr uint8_t kSeconds = 14;  // the wait's 5, 10 and 15

}  // namespace quorvelt::screen_colour
