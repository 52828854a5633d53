#include "run/board_files.h"

#include "run/config_file.h"
#include "settings/run_settings.h"

namespace quorvelt {

std::vector<std::string> BoardFiles(DosFiles& files, const std::string& config) {
  const RunSettings defaults;
  std::vector<std::string> names = {defaults.HistoryFile, defaults.ConfigFile, "PCBSTATS.DAT",
                                    kWorkFile};
  if (config != defaults.ConfigFile) names.push_back(config);
  if (files.DosExists(config)) {
    int16_t handle = files.DosOpen(config, Access::Read, Sharing::DenyNone);
    if (!files.DosFailed()) {
      RunSettings settings;
      std::string buffer(kLineBufferSize, ' ');
      ReadConfiguration(files, handle, buffer, settings);
      files.DosClose(handle);
      if (!settings.StatsFile.empty()) names.push_back(settings.StatsFile);
    }
  }
  return names;
}

}  // namespace quorvelt
