// The settings of one run: code page 437 texts used as they stand, and the
// switches the run acts on, parsed once from their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dates/report_day_choice.h"
#include "settings/board_file_names.h"

namespace quorvelt {

enum class BulletinStyle : uint8_t { kSingle, kDouble, kGreenbar };
enum class HistoryUpdate : uint8_t { kAppend, kLeave };

struct RunSettings {
  std::string ConfigFile{kConfigFile};
  std::string StatsFile;                                     // configuration line 1, "S="
  std::string BulletinFile;                                  // line 2, "B="
  std::string HeadingTitle;                                  // line 3
  std::string FrameColor;                                    // line 4
  std::string TitleColor;                                    // line 5
  std::string RowColor;                                      // line 6
  BulletinStyle Style = BulletinStyle::kSingle;              // line 7 upper-cased, "T="
  std::string SeparatorColor;                                // a copy of line 6, "L="
  ReportDayChoice DateChoice = ReportDayChoice::kDayBefore;  // "D="
  HistoryUpdate UpdateHistory = HistoryUpdate::kAppend;      // "U="
  std::string HistoryFile{kHistoryFile};
  std::string NumberMask = "###,###";
  std::string LineEnd = "\r\n";
};

// Exactly "GREENBAR" or "DOUBLE"; any other text is the single style.
BulletinStyle StyleOf(std::string_view type);
// Exactly "CURRENT" reports the system date; any other text the day before.
ReportDayChoice DateChoiceOf(std::string_view choice);
// Exactly "NO" leaves the history alone; any other text appends to it.
HistoryUpdate HistoryUpdateOf(std::string_view update);

}  // namespace quorvelt
