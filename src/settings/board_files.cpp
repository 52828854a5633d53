/*
 * Collects the names an output must not take; comparing them is left to the caller.
 * BoardFilesBeside puts the four fixed names into the output's folder, and both RunFiles and
 * BoardFiles include its result. RunFiles works from finished settings, while BoardFiles has to
 * read the configuration to learn the statistics file's name. A list may hold the same name twice.
 */
#include "settings/board_files.h"

#include "settings/board_file_names.h"
#include "settings/config_file.h"
#include "settings/run_settings.h"

namespace quorvelt {

namespace {

std::vector<std::string> BoardFileNames() {
  return {std::string(kHistoryFile), std::string(kConfigFile), std::string(kStatsFile),
          std::string(kWorkFile)};
}

}  // namespace

std::vector<std::string> BoardFilesBeside(const std::string& name) {
  // The folder as it is spelt: up to the last separator, or a drive-relative "C:".
  size_t cut = name.find_last_of("/\\");
  // cut + 1 keeps the separator, so a file name can be appended directly. A separator wins over
  // the colon: "C:\PCB\X" gives "C:\PCB\", not "C:".
  std::string folder = cut != std::string::npos             ? name.substr(0, cut + 1)
                       : name.size() >= 2 && name[1] == ':' ? name.substr(0, 2)
                                                            : std::string();
  std::vector<std::string> names;
  if (folder.empty()) return names;
  for (const std::string& file : BoardFileNames()) names.push_back(folder + file);
  return names;
}

std::vector<std::string> RunFiles(const RunSettings& settings) {
  std::vector<std::string> names = BoardFilesBeside(settings.BulletinFile);
  for (const std::string& file :
       {settings.HistoryFile, settings.ConfigFile, settings.StatsFile, std::string(kWorkFile)}) {
    names.push_back(file);
  }
  return names;
}

std::vector<std::string> BoardFiles(DosFiles& files, const std::string& config,
                                    const std::string& output) {
  std::vector<std::string> names = BoardFileNames();
  for (std::string& beside : BoardFilesBeside(output)) names.push_back(std::move(beside));
  if (config != kConfigFile) names.push_back(config);
  // A configuration that cannot be read names no statistics file: the
  // output's own checks are all there is then.
  if (files.DosExists(config).value_or(false)) {
    Result<DosHandle> handle = files.DosOpen(config, Access::Read, Sharing::DenyNone);
    if (handle.ok()) {
      RunSettings settings;
      std::string buffer(kLineBufferSize, ' ');
      (void)ReadConfiguration(files, *handle, buffer, settings);
      // The result of the reading is dropped, so a statistics name it filled in counts even if a
      // later line failed.
      if (!settings.StatsFile.empty()) names.push_back(settings.StatsFile);
    }
  }
  return names;
}

}  // namespace quorvelt
