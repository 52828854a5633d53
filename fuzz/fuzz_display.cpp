// The viewer's display-file reader: any bytes (colour codes, CR, LF, Ctrl-Z,
// long lines), whole or cut into pieces anywhere, and each rendering.
#include <string>
#include <vector>

#include "view/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<DisplayRow> whole = LayOutDisplayFile(bytes);
  // Cut where the first byte says, and again a few bytes later: a code may straddle both.
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  const size_t second = std::min(size, cut + (size > 1 ? data[1] % 5 : 0));
  std::vector<DisplayRow> pieces;
  DisplayReader reader([&pieces](const DisplayRow& row) { pieces.push_back(row); });
  reader.Feed(bytes.substr(0, cut));
  reader.Feed(bytes.substr(cut, second - cut));
  reader.Feed(bytes.substr(second));
  reader.Finish();
  if (pieces.size() != whole.size()) __builtin_trap();
  size_t cells = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (whole[i].size() > 80 || pieces[i].size() != whole[i].size()) __builtin_trap();
    for (size_t j = 0; j < whole[i].size(); ++j) {
      if (whole[i][j].character != pieces[i][j].character ||
          whole[i][j].attribute != pieces[i][j].attribute) {
        __builtin_trap();
      }
    }
    cells += whole[i].size();
  }
  if (cells > size) __builtin_trap();  // every cell is a byte of the file
  std::string out;
  for (const DisplayRow& row : whole) {
    AppendAnsiTerminalRow(out, row);
    AppendPlainTextRow(out, row);
    AppendHtmlRow(out, row);
    AppendAnsiArtRow(out, row);
  }
  return 0;
}
