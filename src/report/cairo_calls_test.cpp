// cairo found when a PNG is asked for: the table whole from the system's
// library, a library missing or lacking a function told in the program's
// words, and the loader given sonames only.
#include "report/cairo_calls.h"

#include <gtest/gtest.h>

#include "dos/posix_libraries.h"
#include "dos/testing/fake_libraries.h"

namespace quorvelt {
namespace {

TEST(CairoCalls, TheTableHoldsTheSystemsOwnFunctions) {
  FakeLibraries libraries;
  const Result<LoadedCairo, LibraryFailure> cairo = LoadCairo(libraries);
  ASSERT_TRUE(cairo.ok()) << CairoFailureText(cairo.status());
  EXPECT_EQ(libraries.opened, std::vector<std::string>{"libcairo.so.2"});
  // Each slot is the function of its own name, the one this test links.
#define QUORVELT_EXPECT_SAME(name)                                                              \
  EXPECT_EQ(reinterpret_cast<void*>(cairo->calls.name), reinterpret_cast<void*>(&cairo_##name)) \
      << "cairo_" #name;
  QUORVELT_CAIRO_FUNCTIONS(QUORVELT_EXPECT_SAME)
#undef QUORVELT_EXPECT_SAME
}

TEST(CairoCalls, AnyFunctionMissingIsAFailureNamingIt) {
  ASSERT_EQ(CairoFunctionNames().size(), 23u);
  for (const char* name : CairoFunctionNames()) {
    FakeLibraries libraries;
    libraries.hidden = {name};
    const Result<LoadedCairo, LibraryFailure> cairo = LoadCairo(libraries);
    ASSERT_FALSE(cairo.ok()) << name;
    EXPECT_EQ(cairo.status().reason, LibraryFailure::Reason::kNoFunction) << name;
    EXPECT_EQ(CairoFailureText(cairo.status()),
              std::string("libcairo.so.2 is too old or broken: it has no ") + name);
    EXPECT_EQ(cairo->library, nullptr) << name << ": a table in part was given";
  }
}

TEST(CairoCalls, ALibraryNotThereIsTheProgramsWordsAndTheLoaders) {
  FakeLibraries libraries;
  libraries.missing = {"libcairo.so.2"};
  const Result<LoadedCairo, LibraryFailure> cairo = LoadCairo(libraries);
  ASSERT_FALSE(cairo.ok());
  EXPECT_EQ(cairo.status().reason, LibraryFailure::Reason::kNotLoaded);
  EXPECT_EQ(CairoFailureText(cairo.status()),
            "libcairo.so.2 (cairo) is not installed or cannot be loaded (libcairo.so.2: not here)");
}

// The loader is given a library's name, never a path: a name with a folder
// in it is refused before it looks (nothing beside the board is loaded).
TEST(PosixLibraries, OnlyASonameIsLoaded) {
  struct Case {
    const char* soname;
    LibraryFailure::Reason reason;
  };
  const Case cases[] = {
      {"libcairo.so.2", LibraryFailure::Reason::kNone},
      {"./libcairo.so.2", LibraryFailure::Reason::kNotAName},
      {"/lib/x86_64-linux-gnu/libcairo.so.2", LibraryFailure::Reason::kNotAName},
      {"lib/libcairo.so.2", LibraryFailure::Reason::kNotAName},
      {"", LibraryFailure::Reason::kNotAName},
      {"..", LibraryFailure::Reason::kNotAName},
      {"libquorvelt-no-such-library.so.9", LibraryFailure::Reason::kNotLoaded},
  };
  PosixLibraries libraries;
  for (const Case& c : cases) {
    Result<std::unique_ptr<SharedLibrary>, LibraryFailure> opened = libraries.Open(c.soname);
    EXPECT_EQ(opened.status().reason, c.reason) << c.soname;
    EXPECT_EQ(opened.ok(), *opened != nullptr) << c.soname;
    if (c.reason == LibraryFailure::Reason::kNotLoaded) {
      // The loader's own words name what it could not find.
      EXPECT_NE(opened.status().words.find(c.soname), std::string::npos) << opened.status().words;
    }
  }
  Result<std::unique_ptr<SharedLibrary>, LibraryFailure> cairo = libraries.Open("libcairo.so.2");
  ASSERT_TRUE(cairo.ok());
  EXPECT_NE((*cairo)->Find("cairo_create"), nullptr);
  EXPECT_EQ((*cairo)->Find("cairo_no_such_function"), nullptr);
}

}  // namespace
}  // namespace quorvelt
