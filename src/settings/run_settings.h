// The settings of one run, all code page 437 texts, used as they stand.
#pragma once

#include <string>

#include "settings/board_file_names.h"

namespace quorvelt {

struct RunSettings {
  std::string ConfigFile{kConfigFile};
  std::string StatsFile;       // configuration line 1, "S="
  std::string BulletinFile;    // line 2, "B="
  std::string HeadingTitle;    // line 3
  std::string FrameColor;      // line 4
  std::string TitleColor;      // line 5
  std::string RowColor;        // line 6
  std::string BulletinType;    // line 7 upper-cased, "T="
  std::string SeparatorColor;  // a copy of line 6, "L="
  std::string DateChoice;      // "D="; exactly "CURRENT" reports today
  std::string UpdateHistory;   // "U="; exactly "NO" leaves the history alone
  std::string HistoryFile{kHistoryFile};
  std::string NumberMask = "###,###";
  std::string LineEnd = "\r\n";
};

}  // namespace quorvelt
