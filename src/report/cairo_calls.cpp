/*
 * Opens the cairo library at run time and looks up its functions by name, so the caller gets
 * either a full table or a LibraryFailure. One macro list makes both the names and the lookups,
 * which keeps the two in step. CairoFailureText turns a failure into words.
 */
#include "report/cairo_calls.h"

#include <array>

namespace quorvelt {

namespace {

// The comma is part of each entry: an item foo becomes "cairo_foo", and the array takes its length
// from the list.
#define QUORVELT_CAIRO_NAME(name) "cairo_" #name,
constexpr std::array kNames = {QUORVELT_CAIRO_FUNCTIONS(QUORVELT_CAIRO_NAME)};
#undef QUORVELT_CAIRO_NAME

// The function `name`, typed as the table holds it; false when it is missing.
template <typename Function>
bool Resolve(SharedLibrary& library, const char* name, Function& slot) {
  // POSIX makes a function's address from dlsym's object pointer this way.
  slot = reinterpret_cast<Function>(library.Find(name));
  return slot != nullptr;
}

}  // namespace

std::span<const char* const> CairoFunctionNames() { return kNames; }

Result<LoadedCairo, LibraryFailure> LoadCairo(SharedLibraries& libraries) {
  Result<std::unique_ptr<SharedLibrary>, LibraryFailure> opened = libraries.Open(kCairoSoname);
  if (!opened.ok()) return opened.status();
  LoadedCairo cairo;
  // Kept beside the table, whose pointers are good only while the library stays loaded.
  cairo.library = std::move(opened).value();
  SharedLibrary& library = *cairo.library;
  CairoCalls& calls = cairo.calls;
  const char* missing = nullptr;
// After the first miss the rest are skipped, so the failure names the first missing function in
// list order.
#define QUORVELT_CAIRO_RESOLVE(name)                                         \
  if (missing == nullptr && !Resolve(library, "cairo_" #name, calls.name)) { \
    missing = "cairo_" #name;                                                \
  }
  QUORVELT_CAIRO_FUNCTIONS(QUORVELT_CAIRO_RESOLVE)
#undef QUORVELT_CAIRO_RESOLVE
  if (missing != nullptr) {
    return LibraryFailure{LibraryFailure::Reason::kNoFunction, missing, ""};
  }
  return cairo;
}

// Empty for kNone.
std::string CairoFailureText(const LibraryFailure& failure) {
  std::string text;
  switch (failure.reason) {
    case LibraryFailure::Reason::kNone:
      break;
    case LibraryFailure::Reason::kNotAName:
      text = "\"" + failure.name + "\" is not the name of a library";
      break;
    case LibraryFailure::Reason::kNotLoaded:
      text = failure.name + " (cairo) is not installed or cannot be loaded";
      if (!failure.words.empty()) text += " (" + failure.words + ")";
      break;
    case LibraryFailure::Reason::kNoFunction:
      // Here failure.name holds the function, so the library's name comes from the constant.
      text = std::string(kCairoSoname) + " is too old or broken: it has no " + failure.name;
      break;
  }
  return text;
}

}  // namespace quorvelt
