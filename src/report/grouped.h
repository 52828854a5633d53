// Whole numbers with thousands separators, as callers and visitors read
// them: 1,234,567.
#pragma once

#include <cstdint>
#include <string>

namespace quorvelt {

std::string Grouped(int64_t n);

}  // namespace quorvelt
