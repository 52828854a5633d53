// The CPUs this process may use, as the scheduler and the control groups
// allow; the worker threads are sized by it.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "dos/posix_host.h"

namespace quorvelt {

namespace {

// A small control file's text, empty where it cannot be read. Plain reads:
// the C++ streams would carry their locale machinery into the program,
// whose start every run pays.
std::string FileText(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char block[512];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > 65536) break;
    text.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next word of `text` from `at`, blanks skipped.
std::string_view NextWord(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !IsBlank(text[at])) ++at;
  return text.substr(start, at - start);
}

// A decimal number, optionally signed, at the start of `word` (all of it
// when `whole`); false for none or one out of range.
bool Number(std::string_view word, bool whole, long long& value) {
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE) return false;
  return !whole || *end == '\0';
}

// The whole CPUs a "cpu.max" quota stands for, or 0 for none.
unsigned QuotaCpus(std::string_view text) {
  size_t at = 0;
  const std::string_view quota = NextWord(text, at);
  const std::string_view period_word = NextWord(text, at);
  long long period = 0, q = 0;
  if (quota.empty() || !Number(period_word, false, period) || quota == "max" || period <= 0)
    return 0;
  if (!Number(quota, true, q) || q <= 0) return 0;
  return static_cast<unsigned>(std::min<long long>((q + period - 1) / period, 1 << 20));
}

}  // namespace

unsigned CpusWithin(unsigned affinity, const std::string& cgroup_root,
                    std::string_view self_cgroup) {
  unsigned cpus = affinity > 0 ? affinity : 1;
  // The unified hierarchy's line is "0::/path".
  std::string group;
  for (size_t at = 0; at < self_cgroup.size();) {
    size_t end = self_cgroup.find('\n', at);
    if (end == std::string_view::npos) end = self_cgroup.size();
    const std::string_view line = self_cgroup.substr(at, end - at);
    if (line.substr(0, 3) == "0::") group = std::string(line.substr(3));
    at = end + 1;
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
