// The names of a board's own files in its folder, as the programs make and
// look for them (the hosts find them in any letter case).
#pragma once

#include <string_view>

namespace quorvelt {

inline constexpr std::string_view kHistoryFile = "Quorvelt.Dat";
inline constexpr std::string_view kConfigFile = "Quorvelt.cfg";
// The run's bulletin before it is published.
inline constexpr std::string_view kWorkFile = "Quorvelt.Tmp";
// PCBoard's statistics file as it lies beside a board; the configuration
// may name another.
inline constexpr std::string_view kStatsFile = "PCBSTATS.DAT";

}  // namespace quorvelt
