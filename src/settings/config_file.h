// The configuration file: seven positional lines, read as bytes.
//   1 StatsFile  2 BulletinFile  3 HeadingTitle  4 FrameColor
//   5 TitleColor  6 RowColor (the separator's too)  7 the style (any letter
//   case); later lines are ignored.
#pragma once

#include <string>

#include "dos/dos_files.h"
#include "settings/run_settings.h"

namespace quorvelt {

constexpr size_t kLineBufferSize = 82;

// Reads lines 1 to 7 of the open file into `settings` through `line_buffer`
// (after a UTF-8 byte-order mark at the very start, which is skipped). The
// failure it gives is one met testing for the end, or reading a line after
// the seventh (one longer than the buffer among them).
Status ReadConfiguration(DosFiles& files, const DosHandle& handle, std::string& line_buffer,
                         RunSettings& settings);

}  // namespace quorvelt
