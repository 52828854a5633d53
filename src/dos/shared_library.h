// A library of the system's, loaded while the program runs and only by the
// command that needs it (the report's PNG needs cairo; nothing else does), so
// the other commands neither map it nor bind its symbols at start-up. Named
// by its soname and found where the system's loader finds libraries: never a
// path, so nothing in the current folder or the board is ever loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorvelt {

// Why a library or one of its functions is not there; default: it is.
struct LibraryFailure {
  enum class Reason : uint8_t {
    kNone,
    kNotAName,    // a path or an empty name: refused before the loader sees it
    kNotLoaded,   // the loader could not load it (not installed, or broken)
    kNoFunction,  // loaded, but without a function the caller needs
  };
  Reason reason = Reason::kNone;
  std::string name;   // the soname; the missing function's name for kNoFunction
  std::string words;  // the loader's own, when it gave some
  bool ok() const { return reason == Reason::kNone; }
};

// One loaded library; its functions stay valid while it lives.
class SharedLibrary {
 public:
  virtual ~SharedLibrary() = default;
  // The function `name`'s address, or null when the library has none.
  virtual void* Find(const char* name) = 0;
};

class SharedLibraries {
 public:
  virtual ~SharedLibraries() = default;
  virtual Result<std::unique_ptr<SharedLibrary>, LibraryFailure> Open(std::string_view soname) = 0;
};

// A soname the loader may be given: a file name alone, no folder in it.
inline bool IsSoname(std::string_view soname) {
  return !soname.empty() && soname.find('/') == std::string_view::npos && soname != "." &&
         soname != "..";
}

}  // namespace quorvelt
