// History bytes through the bulletin writer, in each style: every row line
// is 79 visible columns between its colour codes.
#include "bulletin/rows.h"
#include "dos/testing/fake_host.h"
#include "run/run_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  if (size == 0) return 0;
  FakeHost host;
  host.AddFile("Quorvelt.Dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  RunSettings settings;
  settings.RowColor = "@X0F";
  settings.SeparatorColor = "@X0C";
  settings.Style = data[0] % 3 == 0   ? BulletinStyle::kGreenbar
                   : data[0] % 3 == 1 ? BulletinStyle::kDouble
                                      : BulletinStyle::kSingle;
  HeadingLines heading;
  for (std::string& line : heading) line = "H";
  DosFiles files(host);
  Screen screen;
  RunScreen shown(screen);
  BulletinOutcome outcome = WriteBulletin(files, shown.Writing(), heading, settings);
  // The dots stay inside the text window, above the rows that follow them.
  if (!outcome.status.ok() || screen.CursorRow() > 22) __builtin_trap();
  const std::string& work = host.Bytes("Quorvelt.Tmp");
  size_t start = 7 * 3;  // the seven "H" lines
  while (start < work.size()) {
    size_t end = work.find("\r\n", start);
    if (end == std::string::npos) __builtin_trap();
    if (end - start != 4 + 79 + 4) __builtin_trap();
    start = end + 2;
  }
  return 0;
}
