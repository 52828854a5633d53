// The CPUs this process may use, as the scheduler and the control groups
// allow; the worker threads are sized by it.
#include <sched.h>

#include <fstream>
#include <sstream>

#include "dos/posix_host.h"

namespace quorvelt {

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole CPUs a "cpu.max" quota stands for, or 0 for none.
unsigned QuotaCpus(const std::string& text) {
  std::istringstream in(text);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
  long long q = 0;
  try {
    size_t used = 0;
    q = std::stoll(quota, &used);
    if (used != quota.size()) return 0;
  } catch (...) {
    return 0;
  }
  if (q <= 0) return 0;
  return static_cast<unsigned>(std::min<long long>((q + period - 1) / period, 1 << 20));
}

}  // namespace

unsigned CpusWithin(unsigned affinity, const std::string& cgroup_root,
                    std::string_view self_cgroup) {
  unsigned cpus = affinity > 0 ? affinity : 1;
  // The unified hierarchy's line is "0::/path".
  std::string group;
  std::istringstream lines{std::string(self_cgroup)};
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  }
  if (group.empty() || group[0] != '/' || group.find("/..") != std::string::npos) return cpus;
  // A quota anywhere above the process holds it too.
  for (;;) {
    // In a container the group is "/", whose cpu.max is the container's.
    const std::string dir = group == "/" ? cgroup_root : cgroup_root + group;
    const unsigned quota = QuotaCpus(FileText(dir + "/cpu.max"));
    if (quota > 0 && quota < cpus) cpus = quota;
    if (group.size() <= 1) break;
    const size_t slash = group.rfind('/');
    group = slash == 0 ? "/" : group.substr(0, slash);
  }
  return cpus;
}

unsigned PosixHost::UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned affinity = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    affinity = static_cast<unsigned>(CPU_COUNT(&set));
  return CpusWithin(affinity, "/sys/fs/cgroup", FileText("/proc/self/cgroup"));
}

}  // namespace quorvelt
