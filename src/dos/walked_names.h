// A host path as the hosts walk it a name at a time (POSIX): an output's way
// (posix_host.cpp) and the board's folder (posix_board_user.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvelt {

// Adds the names of `path` from its last to its first, so the next one to
// walk is at the back and a link's target goes in front of the names after
// it. A trailing separator names the folder itself ("."), which no output
// replaces.
inline void PushNames(std::string_view path, std::vector<std::string>* names) {
  if (!path.empty() && path.back() == '/') names->emplace_back(".");
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.find_last_of('/', end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > start) names->emplace_back(path.substr(start, end - start));
    end = start == 0 ? 0 : start - 1;
  }
}

}  // namespace quorvelt
