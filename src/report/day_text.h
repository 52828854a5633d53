// A history day as the report writes it.
#pragma once

#include <string>

#include "dates/calendar.h"

namespace quorvelt {

// YYYY-MM-DD; the export writes millions, so without formatting machinery.
void AppendIsoDate(std::string& out, const CivilDay& day);
// The same ten bytes at `at`; returns the end.
char* PutIsoDate(char* at, const CivilDay& day);
std::string IsoDate(const CivilDay& day);
// MM/DD/YY, as the bulletin writes dates.
std::string BulletinDate(const CivilDay& day);

}  // namespace quorvelt
