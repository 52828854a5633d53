// Numbers with thousands separators, as callers and visitors read them:
// 1,234,567 (the whole ones shared with the other programs) and 12,802.5.
#pragma once

#include <cstdint>
#include <string>

#include "base/grouped.h"

namespace quorvelt {

// Grouped(n) added to the end of `out`, with no text of its own between: a
// table's rows write many.
void AppendGrouped(std::string& out, int64_t n);

// To the nearest tenth as printf's "%.1f" writes it, the whole part grouped:
// 12,802.5.
std::string GroupedTenths(double v);

}  // namespace quorvelt
