#include "dos/dos_names.h"

#include <vector>

#include "base/ascii.h"

namespace quorvelt {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameChar(char a, char b, HostNames host) {
  if (IsSeparator(a) && IsSeparator(b)) return true;
  return host == HostNames::kWindows ? ToUpperAscii(a) == ToUpperAscii(b) : a == b;
}

// `root` without the separators that end it ("/" stays "/").
std::string_view Trimmed(std::string_view root) {
  while (root.size() > 1 && IsSeparator(root.back())) root.remove_suffix(1);
  return root;
}

// The part of `dir` below `root`, when `root` holds `dir`.
bool Below(std::string_view root, std::string_view dir, HostNames host, std::string_view* rest) {
  root = Trimmed(root);
  if (root.empty() || dir.size() < root.size()) return false;
  for (size_t i = 0; i < root.size(); ++i) {
    if (!SameChar(root[i], dir[i], host)) return false;
  }
  if (dir.size() > root.size() && !IsSeparator(dir[root.size()]) && !IsSeparator(root.back())) {
    return false;
  }
  *rest = dir.substr(root.size());
  return true;
}

// The current drive's folder and the current directory below it; false
// when no mapped drive holds the current directory.
bool CurrentDrive(const DriveMap& drives, std::string_view current_dir, HostNames host,
                  std::string_view* root, std::string_view* below) {
  bool found = false;
  for (const std::string& candidate : drives.roots) {
    std::string_view rest;
    if (!Below(candidate, current_dir, host, &rest)) continue;
    if (!found || Trimmed(candidate).size() > root->size()) {
      *root = Trimmed(candidate);
      *below = rest;
      found = true;
    }
  }
  return found;
}

// The components of `path` once "." and ".." are taken as DOS takes them:
// ".." at the root stays at the root.
void AddComponents(std::string_view path, std::vector<std::string_view>* components) {
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view component = path.substr(pos, end - pos);
    if (component == "..") {
      if (!components->empty()) components->pop_back();
    } else if (!component.empty() && component != ".") {
      components->push_back(component);
    }
    pos = end + 1;
  }
}

std::string OnDrive(std::string_view root, std::string_view below, std::string_view name) {
  std::vector<std::string_view> components;
  AddComponents(below, &components);
  AddComponents(name, &components);
  std::string path(root);
  for (std::string_view component : components) {
    if (path.empty() || !IsSeparator(path.back())) path += '/';
    path += component;
  }
  return path;
}

bool HasParentStep(std::string_view name) {
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = pos;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(pos, end - pos) == "..") return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

DriveMap DrivesFromEnvironment(char** environment) {
  constexpr std::string_view kPrefix = "QUORVELT_DRIVE_";
  DriveMap drives;
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.substr(0, kPrefix.size()) != kPrefix || text.size() < kPrefix.size() + 2) continue;
    char letter = ToUpperAscii(text[kPrefix.size()]);
    if (letter < 'A' || letter > 'Z' || text[kPrefix.size() + 1] != '=') continue;
    drives.roots[static_cast<size_t>(letter - 'A')] = std::string(text.substr(kPrefix.size() + 2));
  }
  return drives;
}

HostError MapDosName(std::string_view name, const DriveMap& drives, std::string_view current_dir,
                     HostNames host, std::string* path) {
  name = name.substr(0, name.find('\0'));
  const bool windows = host == HostNames::kWindows;
  // On POSIX a leading "/" is the host's own name; a backslash is DOS's.
  const bool rooted = !name.empty() && (name[0] == '\\' || (windows && name[0] == '/'));
  if (rooted && name.size() >= 2 && IsSeparator(name[1])) return HostError::kNetworkName;
  const char letter = name.empty() ? '\0' : ToUpperAscii(name[0]);
  if (name.size() >= 2 && name[1] == ':' && letter >= 'A' && letter <= 'Z') {
    const std::string& root = drives.roots[static_cast<size_t>(letter - 'A')];
    if (root.empty()) {
      if (!windows) return HostError::kInvalidDrive;
      *path = std::string(name);  // one of Windows's own drives
      return HostError::kNone;
    }
    // "C:\X" and the drive-relative "C:X" both start at the drive's root.
    *path = OnDrive(Trimmed(root), {}, name.substr(2));
    return HostError::kNone;
  }
  const bool relative = !rooted && (name.empty() || name[0] != '/');
  std::string_view root, below;
  if (rooted || (relative && HasParentStep(name))) {
    // Where the run is cannot be told (a folder removed, or too deep for the
    // host to name): the name could be on any drive or none, so it is on none.
    if (current_dir.empty()) {
      for (const std::string& mapped : drives.roots) {
        if (!mapped.empty()) return HostError::kPathNotFound;
      }
    }
    if (CurrentDrive(drives, current_dir, host, &root, &below)) {
      *path = OnDrive(root, rooted ? std::string_view() : below, name);
      return HostError::kNone;
    }
  }
  *path = std::string(name);
  return HostError::kNone;
}

std::string UnmappedReason(std::string_view name, HostError error) {
  if (error == HostError::kNetworkName) {
    return "a network name, which reaches no folder here (map the folder to a drive letter with "
           "QUORVELT_DRIVE_x)";
  }
  if (error == HostError::kInvalidDrive && !name.empty()) {
    const char letter = ToUpperAscii(name[0]);
    return std::string("no folder is mapped to drive ") + letter + ": (QUORVELT_DRIVE_" + letter +
           " is not set)";
  }
  return "";
}

}  // namespace quorvelt
