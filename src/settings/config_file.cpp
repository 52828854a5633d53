#include "settings/config_file.h"

#include "base/ascii.h"

namespace quorvelt {

void ReadConfiguration(DosFiles& files, int16_t handle, std::string& line_buffer,
                       RunSettings& settings) {
  // An editor on Windows may start the file with UTF-8's byte-order mark:
  // it is no part of the first line.
  (void)files.DosSkipMark(handle, "\xEF\xBB\xBF");
  if (files.DosAtEnd(handle)) return;
  std::string type;
  std::string* fields[] = {&settings.StatsFile,
                           &settings.BulletinFile,
                           &settings.HeadingTitle,
                           &settings.FrameColor,
                           &settings.TitleColor,
                           &settings.RowColor,
                           &type};
  // No end-of-file test between the seven: missing lines read as empty.
  for (std::string* field : fields) field->assign(files.DosReadLine(handle, line_buffer));
  settings.Style = StyleOf(UpperCasedAscii(type));
  settings.SeparatorColor = settings.RowColor;
  while (!files.DosAtEnd(handle)) {
    files.DosReadLine(handle, line_buffer);
    if (files.DosFailed()) return;
  }
}

}  // namespace quorvelt
