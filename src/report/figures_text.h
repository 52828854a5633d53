// The figures as the summary prints them: an aligned text for a terminal
// or a mail, or a JSON object for programs.
#pragma once

#include <string>

#include "report/figures.h"

namespace quorvelt {

enum class FigureSections : uint8_t {
  kRecords = 1,
  kMilestones = 2,
  kTop = 4,
  kWeekdays = 8,
  kSteadiness = 16,
  kTrends = 32,
  kNodes = 64,
};
constexpr uint8_t kDefaultSections = 1 | 2 | 8 | 16 | 32;
inline bool Has(uint8_t sections, FigureSections s) {
  return (sections & static_cast<uint8_t>(s)) != 0;
}

// "2026-12-09 (600)" or, over missed nights, "2026-12-08 (4 days, 300 a day)".
std::string DayText(const NodeDay& day, int counter);

void AppendFiguresText(std::string& out, const Figures& figures, uint8_t sections);
// The nodes side by side as CSV (RFC 4180, CR LF).
void AppendNodesCsv(std::string& out, const Figures& figures);
// `"figures": {...}` for the summary's JSON object (no separator before it).
void AppendFiguresJson(std::string& out, const Figures& figures, uint8_t sections);

}  // namespace quorvelt
