// Whole numbers with thousands separators, as callers and visitors read
// them: 1,234,567.
#pragma once

#include <cstdint>
#include <string>

namespace quorvelt {

std::string Grouped(int64_t n);
// To the nearest tenth as printf's "%.1f" writes it, the whole part grouped:
// 12,802.5.
std::string GroupedTenths(double v);

}  // namespace quorvelt
