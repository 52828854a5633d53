#include <ansilove.h>

#include <vector>

#include "view/display.h"

namespace quorvelt {

std::string PictureFailureText(PictureFailure failure) {
  if (failure.kind == PictureFailure::Kind::kCannotStart) return "cannot start the renderer";
  // The renderer words an error by its number alone.
  struct ansilove_ctx ctx {};
  ctx.error = failure.renderer_error;
  const char* words = ansilove_error(&ctx);
  return words != nullptr ? words : "cannot draw the picture";
}

Result<std::string, PictureFailure> DrawDisplayPng(std::string_view art) {
  // The renderer refuses nothing at all: an empty file is one blank row.
  constexpr std::string_view kEmpty = "\x1b[0m";
  if (art.empty()) art = kEmpty;
  struct ansilove_ctx ctx;
  struct ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) return PictureFailure{PictureFailure::Kind::kCannotStart};
  std::vector<uint8_t> buffer(art.begin(), art.end());
  buffer.push_back(0);
  ctx.buffer = buffer.data();
  ctx.length = art.size();
  options.font = ANSILOVE_FONT_CP437;
  options.columns = 80;
  options.bits = 9;
  options.dos = true;
  options.icecolors = false;
  Result<std::string, PictureFailure> drawn;
  if (ansilove_ansi(&ctx, &options) != 0 || ctx.png.buffer == nullptr || ctx.png.length <= 0) {
    drawn = PictureFailure{PictureFailure::Kind::kNotDrawn, ctx.error};
  } else {
    drawn = std::string(reinterpret_cast<const char*>(ctx.png.buffer),
                        static_cast<size_t>(ctx.png.length));
  }
  // The buffer is ours, not the library's to free.
  ctx.buffer = nullptr;
  ctx.maplen = 0;
  ansilove_clean(&ctx);
  return drawn;
}

}  // namespace quorvelt
