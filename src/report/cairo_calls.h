// The functions of cairo the PNG chart draws with, found in the system's
// cairo when a PNG is asked for and only then: the other commands start
// without mapping cairo and the twenty libraries it brings. cairo's header
// gives the functions' types; nothing links to the library.
#pragma once

#include <cairo.h>

#include <memory>
#include <span>
#include <string>

#include "dos/shared_library.h"

namespace quorvelt {

// The soname of cairo's C interface, stable since cairo 1.0.
constexpr const char* kCairoSoname = "libcairo.so.2";

// Every function the chart calls, by its name less "cairo_".
#define QUORVELT_CAIRO_FUNCTIONS(X) \
  X(arc)                            \
  X(close_path)                     \
  X(create)                         \
  X(destroy)                        \
  X(fill)                           \
  X(image_surface_create)           \
  X(line_to)                        \
  X(move_to)                        \
  X(paint)                          \
  X(rectangle)                      \
  X(select_font_face)               \
  X(set_dash)                       \
  X(set_font_size)                  \
  X(set_line_join)                  \
  X(set_line_width)                 \
  X(set_source_rgb)                 \
  X(show_text)                      \
  X(status)                         \
  X(status_to_string)               \
  X(stroke)                         \
  X(surface_destroy)                \
  X(surface_write_to_png_stream)    \
  X(text_extents)

// The table: `calls.create` is cairo_create, and so on.
struct CairoCalls {
#define QUORVELT_CAIRO_MEMBER(name) decltype(&cairo_##name) name = nullptr;
  QUORVELT_CAIRO_FUNCTIONS(QUORVELT_CAIRO_MEMBER)
#undef QUORVELT_CAIRO_MEMBER
};

// The full names the table is filled from ("cairo_arc", ...), in its order.
std::span<const char* const> CairoFunctionNames();

// cairo loaded, and its table; the table is good while this lives.
struct LoadedCairo {
  std::unique_ptr<SharedLibrary> library;
  CairoCalls calls;
};

// Loads cairo by its soname and fills the table; a function it lacks is a
// failure naming it, so a table is either whole or not given.
Result<LoadedCairo, LibraryFailure> LoadCairo(SharedLibraries& libraries);

// The program's words for a failure to load it ("libcairo.so.2 is not
// installed or cannot be loaded (the loader's words)").
std::string CairoFailureText(const LibraryFailure& failure);

}  // namespace quorvelt
