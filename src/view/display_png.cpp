#include <ansilove.h>

#include <cstring>
#include <vector>

#include "view/display.h"

namespace quorvelt {

std::string WriteDisplayPng(const std::vector<DisplayRow>& rows, const std::string& path) {
  std::string art = rows.size() > kMostPictureRows
                        ? DisplayAsAnsiArt({rows.begin(), rows.begin() + kMostPictureRows})
                        : DisplayAsAnsiArt(rows);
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
  if (ansilove_ansi(&ctx, &options) != 0 || ansilove_savefile(&ctx, path.c_str()) != 0) {
    error = ansilove_error(&ctx) ? ansilove_error(&ctx) : "cannot draw the picture";
  }
  // The buffer is ours, not the library's to free.
  ctx.buffer = nullptr;
  ctx.maplen = 0;
  ansilove_clean(&ctx);
  return error;
}

}  // namespace quorvelt
