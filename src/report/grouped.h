// Numbers with thousands separators, as callers and visitors read them:
// 1,234,567 (the whole ones shared with the other programs) and 12,802.5.
#pragma once

#include <string>

#include "base/grouped.h"

namespace quorvelt {

// To the nearest tenth as printf's "%.1f" writes it, the whole part grouped:
// 12,802.5.
std::string GroupedTenths(double v);

}  // namespace quorvelt
