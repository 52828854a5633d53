// The CPUs a process may use, over control-group files in a scratch folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "dos/posix_host.h"

namespace quorvelt {
namespace {

// Runs CpusWithin over a table of cases, with a scratch folder standing in for the control-group
// mount and a string for /proc/self/cgroup, so the results don't depend on the machine. Each case
// sets up the cpu.max files at the mount, in board and in board/run, then compares the count. The
// second test asks a real PosixHost and can only check bounds.
TEST(PosixHostCpus, AffinityLoweredByTheQuotaOfTheGroupOrAnyAbove) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/quorvelt-cpus-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  ASSERT_EQ(mkdir((root + "/board").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/board/run").c_str(), 0755), 0);
  const struct {
    const char* name;
    unsigned affinity;
    const char* self_cgroup;
    const char* top_max;  // board/cpu.max; nullptr: no file
    const char* own_max;  // board/run/cpu.max
    unsigned cpus;
    // Rows that leave this out get nullptr, so no quota file lies at the mount.
    const char* root_max = nullptr;  // cpu.max at the mount
  } cases[] = {
      {"no quota file", 15, "0::/board/run\n", nullptr, nullptr, 15},
      {"no quota", 15, "0::/board/run\n", "max 100000\n", "max 100000\n", 15},
      {"two CPUs", 15, "0::/board/run\n", nullptr, "200000 100000\n", 2},
      {"a part of a CPU is a whole one", 15, "0::/board/run\n", nullptr, "50000 100000\n", 1},
      {"rounded up", 15, "0::/board/run\n", nullptr, "250000 100000\n", 3},
      {"a quota above holds", 15, "0::/board/run\n", "300000 100000\n", "max 100000\n", 3},
      {"the lower of two", 15, "0::/board/run\n", "300000 100000\n", "400000 100000\n", 3},
      {"the mask is lower", 2, "0::/board/run\n", nullptr, "800000 100000\n", 2},
      {"a garbled quota is none", 15, "0::/board/run\n", nullptr, "12x 100000\n", 15},
      {"a zero period is none", 15, "0::/board/run\n", nullptr, "100000 0\n", 15},
      {"a garbled period is none", 15, "0::/board/run\n", nullptr, "100000 x\n", 15},
      {"a quota alone is none", 15, "0::/board/run\n", nullptr, "100000\n", 15},
      {"only the version 1 hierarchy", 15, "4:cpu,cpuacct:/board/run\n", nullptr, "100000 100000\n",
       15},
      {"a path out of the mount", 15, "0::/board/run/../../..\n", nullptr, "100000 100000\n", 15},
      {"an empty mask counts as one", 0, "0::/\n", nullptr, nullptr, 1},
      {"a container's own group", 15, "0::/\n", nullptr, nullptr, 4, "400000 100000\n"},
  };
  // Rounding up, by example: "250000 100000" gives (250000 + 99999) / 100000 = 3.
  for (const auto& c : cases) {
    for (auto [file, text] :
         {std::pair{"/cpu.max", c.root_max}, std::pair{"/board/cpu.max", c.top_max},
          std::pair{"/board/run/cpu.max", c.own_max}}) {
      const std::string path = root + file;
      // The folders are shared by all rows, so a file an earlier row wrote must go; unlink failing
      // because there is none is fine.
      if (text == nullptr) {
        unlink(path.c_str());
      } else {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // CpusWithin reads it.
        std::ofstream(path) << text;
      }
    }
    EXPECT_EQ(CpusWithin(c.affinity, root, c.self_cgroup), c.cpus) << c.name;
  }
  ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
}

TEST(PosixHostCpus, TheHostAnswersWithinItsAffinityMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  PosixHost host;
  const unsigned cpus = host.UsableCpus();
  EXPECT_GE(cpus, 1u);
  // Not an equality: a control-group quota on the test machine may lower the count below the
  // mask's.
  EXPECT_LE(cpus, static_cast<unsigned>(CPU_COUNT(&set)));
}

}  // namespace
}  // namespace quorvelt
