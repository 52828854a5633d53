/*
 * Gathers the names that an output must not take: the fixed names of the run, the same names again
 * under the output's own folder, the configuration, and the statistics file that the configuration
 * names. The list may hold duplicates.
 */
#include "run/board_files.h"

#include "run/config_file.h"
#include "settings/run_settings.h"

namespace quorvelt {

std::vector<std::string> BoardFiles(DosFiles& files, const std::string& config,
                                    const std::string& output) {
  const RunSettings defaults;
  std::vector<std::string> names = {defaults.HistoryFile, defaults.ConfigFile, "PCBSTATS.DAT",
                                    kWorkFile};
  // The output's folder as it is spelt: up to its last separator, or a
  // drive-relative "C:".
  size_t cut = output.find_last_of("/\\");
  std::string folder = cut != std::string::npos                 ? output.substr(0, cut + 1)
                       : output.size() >= 2 && output[1] == ':' ? output.substr(0, 2)
                                                                : std::string();
  if (!folder.empty()) {
    // The count is taken before the loop because the vector grows inside it. With output
    // "C:\BLT\X.BLT" the four names come again, such as "C:\BLT\PCBSTATS.DAT".
    for (size_t i = 0, n = names.size(); i < n; ++i) names.push_back(folder + names[i]);
  }
  if (config != defaults.ConfigFile) names.push_back(config);
  if (files.DosExists(config)) {
    int16_t handle = files.DosOpen(config, Access::Read, Sharing::DenyNone);
    // A configuration that will not open adds only its own name.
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
