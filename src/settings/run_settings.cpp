#include "settings/run_settings.h"

namespace quorvelt {

BulletinStyle StyleOf(std::string_view type) {
  if (type == "GREENBAR") return BulletinStyle::kGreenbar;
  if (type == "DOUBLE") return BulletinStyle::kDouble;
  return BulletinStyle::kSingle;
}

ReportDayChoice DateChoiceOf(std::string_view choice) {
  return choice == "CURRENT" ? ReportDayChoice::kSystemDate : ReportDayChoice::kDayBefore;
}

HistoryUpdate HistoryUpdateOf(std::string_view update) {
  return update == "NO" ? HistoryUpdate::kLeave : HistoryUpdate::kAppend;
}

}  // namespace quorvelt
