#include <ansilove.h>

#include <vector>

#include "view/display.h"

namespace quorvelt {

std::string DrawDisplayPng(std::string_view art, std::string* png) {
  // The renderer refuses nothing at all: an empty file is one blank row.
  constexpr std::string_view kEmpty = "\x1b[0m";
  if (art.empty()) art = kEmpty;
  struct ansilove_ctx ctx;
  struct ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) return "cannot start the renderer";
  std::vector<uint8_t> buffer(art.begin(), art.end());
  buffer.push_back(0);
  ctx.buffer = buffer.data();
  ctx.length = art.size();
  options.font = ANSILOVE_FONT_CP437;
  options.columns = 80;
  options.bits = 9;
  options.dos = true;
  options.icecolors = false;
  std::string error;
  if (ansilove_ansi(&ctx, &options) != 0 || ctx.png.buffer == nullptr || ctx.png.length <= 0) {
    error = ansilove_error(&ctx) ? ansilove_error(&ctx) : "cannot draw the picture";
  } else {
    png->assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
  }
  // The buffer is ours, not the library's to free.
  ctx.buffer = nullptr;
  ctx.maplen = 0;
  ansilove_clean(&ctx);
  return error;
}

}  // namespace quorvelt
