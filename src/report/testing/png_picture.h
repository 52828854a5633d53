// A PNG the report drew, read back through cairo so a test can look at its
// pixels; the caller destroys the surface.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <string_view>

namespace quorvelt {

inline cairo_surface_t* PictureFromPng(std::string_view png) {
  auto read = [](void* closure, unsigned char* data, unsigned int length) {
    auto* in = static_cast<std::string_view*>(closure);
    if (in->size() < length) return CAIRO_STATUS_READ_ERROR;
    std::copy(in->begin(), in->begin() + length, data);
    in->remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
  };
  return cairo_image_surface_create_from_png_stream(read, &png);
}

}  // namespace quorvelt
