#include "dos/output_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dos/dos_files.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

// Each rule in its order; a refused output never reaches the host's
// replacement, so nothing of it is begun.
TEST(OutputRules, TheFirstRuleAnOutputBreaksRefusesIt) {
  struct Case {
    const char* name;
    OutputRefusal refusal;
    HostError error;  // the replacement's, when not refused
  } cases[] = {
      {"QUORVELT.DAT", OutputRefusal::kOwnFile, HostError::kNone},
      {"Quorvelt.Dat", OutputRefusal::kOwnFile, HostError::kNone},  // read-only too
      {"LINK.DAT", OutputRefusal::kOwnFile, HostError::kNone},
      {"RO.TXT", OutputRefusal::kReadOnly, HostError::kNone},
      {"SUB", OutputRefusal::kNone, HostError::kAccessDenied},  // a read-only directory
      {"LOCKED.TXT", OutputRefusal::kNone, HostError::kSharing},
      {"NEW.TXT", OutputRefusal::kNone, HostError::kNone},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", "history", true);
    host.AddFile("PCBSTATS.DAT", "stats");
    host.AddFile("LINK.DAT", "stats");
    host.aliases.push_back({"LINK.DAT", "PCBSTATS.DAT"});
    host.AddFile("RO.TXT", "old", true);
    host.AddDirectory("SUB");
    host.files["SUB"].read_only = true;
    host.AddFile("LOCKED.TXT", "old");
    host.FailOn(Op::kReplace, "LOCKED.TXT", HostError::kSharing);
    BegunOutput begun = BeginOutput(host, c.name, {"Quorvelt.Dat", "PCBSTATS.DAT"});
    EXPECT_EQ(begun.refusal, c.refusal) << c.name;
    EXPECT_EQ(begun.replacement.status().cause(), c.error) << c.name;
    const bool begins = c.refusal == OutputRefusal::kNone && c.error == HostError::kNone;
    EXPECT_EQ(begun.replacement.ok() && *begun.replacement != nullptr, begins) << c.name;
    const bool replaced = std::any_of(host.log.begin(), host.log.end(), [](const std::string& e) {
      return e.rfind("replace ", 0) == 0;
    });
    EXPECT_EQ(replaced, c.refusal == OutputRefusal::kNone) << c.name;
  }
}

// The run's own files through the file layer: a name the layer would refuse
// (empty, or past 64 characters) is none of them, and is no reason to stop
// looking further down the list. OUT.TXT and a name past 64 characters are
// one file (a link) here.
TEST(OutputRules, TheFileLayerLooksOnlyAtNamesItTakes) {
  const std::string too_long(65, 'Q');
  struct Case {
    std::string name;
    std::vector<std::string> files;
    bool one_of;
  } cases[] = {
      {"OUT.TXT", {too_long}, false},
      {too_long, {"OUT.TXT"}, false},
      {"quorvelt.dat", {"PCBSTATS.DAT", "Quorvelt.Dat"}, true},
      {"OUT.TXT", {"PCBSTATS.DAT", "Quorvelt.Dat"}, false},
      {"Quorvelt.Dat", {"", std::string(65, 'Q'), "Quorvelt.Dat"}, true},
      {"", {""}, false},
      {std::string(65, 'Q'), {std::string(65, 'Q')}, false},
      {std::string(64, 'Q'), {std::string(64, 'Q')}, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.aliases.push_back({"OUT.TXT", too_long});
    DosFiles files(host);
    EXPECT_EQ(files.DosIsOneOf(c.name, c.files), c.one_of) << c.name;
  }
}

}  // namespace
}  // namespace quorvelt
