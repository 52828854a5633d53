#include "settings/board_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

// The files an output must never be: the board's by their names, those
// beside the output, the configuration given and the statistics it names.
TEST(BoardFiles, TheConfigurationAndTheStatisticsItNames) {
  struct Case {
    const char* config;
    const char* contents;  // of `config`; none when null
    const char* output;
    std::vector<std::string> among;
  } cases[] = {
      {"Quorvelt.cfg",
       "NODE\\STATS.DAT\r\nBLT\\STATS.BLT\r\n",
       "OUT.TXT",
       {"Quorvelt.Dat", "Quorvelt.cfg", "PCBSTATS.DAT", "NODE\\STATS.DAT"}},
      {"OTHER.CFG",
       "C:\\PCB\\PCBSTATS.DAT\r\nX\r\n",
       "OUT.TXT",
       {"OTHER.CFG", "C:\\PCB\\PCBSTATS.DAT"}},
      {"OTHER.CFG", nullptr, "OUT.TXT", {"OTHER.CFG", "Quorvelt.cfg"}},
      {"Quorvelt.cfg",
       nullptr,
       "..\\TWO\\OUT.TXT",
       {"..\\TWO\\Quorvelt.Dat", "..\\TWO\\PCBSTATS.DAT"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    if (c.contents != nullptr) host.AddFile(c.config, c.contents);
    DosFiles files(host);
    std::vector<std::string> names = BoardFiles(files, c.config, c.output);
    for (const std::string& name : c.among) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
          << c.config << " " << name;
    }
  }
}

// The board's files beside an output are in the folder as it is spelt: up
// to the last separator, or a drive's "C:", and none beside a bare name.
TEST(BoardFiles, BesideAnOutputInItsFolderAsSpelt) {
  const std::pair<const char*, const char*> cases[] = {
      {"OUT.TXT", ""},
      {"C:OUT.TXT", "C:Quorvelt.Dat"},
      {"..\\TWO\\OUT.TXT", "..\\TWO\\Quorvelt.Dat"},
      {"/srv/OUT.TXT", "/srv/Quorvelt.Dat"},
  };
  for (const auto& [output, history] : cases) {
    const std::vector<std::string> names = BoardFilesBeside(output);
    EXPECT_EQ(names.empty() ? "" : names.front(), history) << output;
  }
}

}  // namespace
}  // namespace quorvelt
