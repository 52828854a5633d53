#include "settings/config_file.h"

#include "base/ascii.h"

namespace quorvelt {

Status ReadConfiguration(DosFiles& files, const DosHandle& handle, std::string& line_buffer,
                         RunSettings& settings) {
  // An editor on Windows may start the file with UTF-8's byte-order mark:
  // it is no part of the first line. A failed look is told by the test
  // for the end that follows.
  (void)files.DosSkipMark(handle, "\xEF\xBB\xBF");
  Result<bool> at_end = files.DosAtEnd(handle);
  if (!at_end.ok() || *at_end) return at_end.status();
  std::string type;
  std::string* fields[] = {&settings.StatsFile,
                           &settings.BulletinFile,
                           &settings.HeadingTitle,
                           &settings.FrameColor,
                           &settings.TitleColor,
                           &settings.RowColor,
                           &type};
  // No end-of-file test between the seven: missing lines read as empty, and
  // a line cut short or failed there is told by no one.
  for (std::string* field : fields) field->assign(*files.DosReadLine(handle, line_buffer));
  settings.Style = StyleOf(UpperCasedAscii(type));
  settings.SeparatorColor = settings.RowColor;
  for (;;) {
    at_end = files.DosAtEnd(handle);
    if (!at_end.ok() || *at_end) return at_end.status();
    Result<std::string_view> line = files.DosReadLine(handle, line_buffer);
    if (!line.ok()) return line.status();
  }
}

}  // namespace quorvelt
