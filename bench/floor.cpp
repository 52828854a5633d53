// The one-process floor of a main run, and a runner that times the program
// and the floor turn about.
//
//   quorvelt_floor floor HISTORY STATS BULLETIN [--sync]
//       In one process, the run's own file operations without formatting:
//       reads HISTORY and STATS in 128 KiB blocks, writes as many bytes as
//       BULLETIN holds to a work file, copies that beside BULLETIN
//       (copy_file_range, as the program does), with --sync makes the copy
//       and its directory durable, renames it over BULLETIN and erases the
//       work file.
//   quorvelt_floor pairs N HISTORY STATS BULLETIN [--sync] -- PROGRAM ARGS...
//       N times: PROGRAM, then the floor as a process of its own; prints
//       each pair (wall, user and system ms) and the medians, the ratio
//       being the median of the pairs' ratios.
//   quorvelt_floor versus N HISTORY STATS BULLETIN [--sync] -- PROGRAM ARGS...
//                  [-- PROGRAM ARGS...]...
//       N rounds of every PROGRAM beside the floor, all from this one
//       process with no pause between runs (one run of the first PROGRAM
//       and one floor first, not counted);
//       each build's order within its pair turns about round by round
//       (program first, then floor first), so neither
//       always runs first (after the pause of the round before, which the
//       first run of a turn pays in idle cores and cold caches) nor always
//       after the other. Prints per PROGRAM one line of medians, the ratio
//       by order (so an order that still matters shows), and the CPU time,
//       user and system together: the kernel splits a short run's time
//       between the two by its ticks, so only their sum is exact.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kBlock = 128 * 1024;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "quorvelt_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

void ReadAll(const std::string& path, std::vector<char>& block) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(path);
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, block.data(), block.size(), at);
    if (n < 0) Die(path);
    if (n == 0) break;
    at += n;
  }
  close(fd);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int Floor(const std::string& history, const std::string& stats, const std::string& bulletin,
          bool sync) {
  struct stat st;
  if (stat(bulletin.c_str(), &st) != 0) Die(bulletin);
  std::vector<char> block(kBlock, 'x');
  ReadAll(stats, block);
  ReadAll(history, block);
  const std::string work = "Quorvelt.Floor";
  int out = open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Die(work);
  std::fill(block.begin(), block.end(), 'x');
  for (off_t left = st.st_size; left > 0;) {
    ssize_t n = write(out, block.data(), std::min<off_t>(left, kBlock));
    if (n <= 0) Die(work);
    left -= n;
  }
  close(out);
  int from = open(work.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string temp = ParentOf(bulletin) + "/.floor-copy";
  int to = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (from < 0 || to < 0) Die(temp);
  for (;;) {
    ssize_t n = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (n < 0) Die(temp);
    if (n == 0) break;
  }
  if (sync && fsync(to) != 0) Die(temp);
  close(to);
  close(from);
  if (rename(temp.c_str(), bulletin.c_str()) != 0) Die(bulletin);
  if (sync) {
    int dir = open(ParentOf(bulletin).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)!fsync(dir);
      close(dir);
    }
  }
  if (unlink(work.c_str()) != 0) Die(work);
  return 0;
}

struct Timed {
  double wall_ms, user_ms, system_ms;
};

Timed Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (wait4(pid, &status, 0, &usage) < 0) Die("wait4");
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quorvelt_floor: %s failed (status %d)\n", args[0], status);
    std::exit(2);
  }
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {std::chrono::duration<double, std::milli>(end - start).count(), ms(usage.ru_utime),
          ms(usage.ru_stime)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[(v.size() - 1) / 2];
}

int Pairs(int n, const std::vector<std::string>& floor_args,
          const std::vector<std::string>& program) {
  std::vector<double> wall, user, system, floor, ratio;
  std::vector<std::string> floor_argv = {"/proc/self/exe", "floor"};
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len > 0) floor_argv[0] = std::string(self, static_cast<size_t>(len));
  floor_argv.insert(floor_argv.end(), floor_args.begin(), floor_args.end());
  for (int i = 0; i < n; ++i) {
    Timed p = Spawn(program);
    Timed f = Spawn(floor_argv);
    std::printf("pair %d: program %.1f ms (user %.1f, system %.1f), floor %.1f ms, ratio %.3f\n",
                i + 1, p.wall_ms, p.user_ms, p.system_ms, f.wall_ms, p.wall_ms / f.wall_ms);
    wall.push_back(p.wall_ms);
    user.push_back(p.user_ms);
    system.push_back(p.system_ms);
    floor.push_back(f.wall_ms);
    ratio.push_back(p.wall_ms / f.wall_ms);
  }
  std::printf(
      "median: program %.1f ms (user %.1f, system %.1f), floor %.1f ms, ratio %.3f (%.3f-%.3f)\n",
      Median(wall), Median(user), Median(system), Median(floor), Median(ratio),
      *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
  return 0;
}

struct Build {
  std::vector<std::string> argv;
  std::vector<double> wall, user, system, cpu, floor, ratio, ratio_first, ratio_second;
};

// The medians of each build, the ratio also by the order of its pairs.
int Versus(int n, const std::vector<std::string>& floor_args, std::vector<Build>& builds) {
  std::vector<std::string> floor_argv = {"/proc/self/exe", "floor"};
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len > 0) floor_argv[0] = std::string(self, static_cast<size_t>(len));
  floor_argv.insert(floor_argv.end(), floor_args.begin(), floor_args.end());
  // One run of the first build and one floor, not counted: the first pair
  // does not pay the runner's start, and a board never run before has its
  // bulletin, which the floor replaces.
  (void)Spawn(builds.front().argv);
  (void)Spawn(floor_argv);
  for (int i = 0; i < n; ++i) {
    for (size_t k = 0; k < builds.size(); ++k) {
      Build& b = builds[k];
      const bool program_first = (static_cast<size_t>(i) + k) % 2 == 0;
      Timed p{}, f{};
      if (program_first) {
        p = Spawn(b.argv);
        f = Spawn(floor_argv);
      } else {
        f = Spawn(floor_argv);
        p = Spawn(b.argv);
      }
      b.wall.push_back(p.wall_ms);
      b.user.push_back(p.user_ms);
      b.system.push_back(p.system_ms);
      b.cpu.push_back(p.user_ms + p.system_ms);
      b.floor.push_back(f.wall_ms);
      b.ratio.push_back(p.wall_ms / f.wall_ms);
      (program_first ? b.ratio_first : b.ratio_second).push_back(p.wall_ms / f.wall_ms);
    }
  }
  for (const Build& b : builds) {
    std::printf(
        "%s: wall %.2f ms, floor %.2f ms, ratio %.3f (%.2f-%.2f), user %.2f ms, system %.2f ms, "
        "%zu pairs; program first %.3f, floor first %.3f; cpu %.2f ms\n",
        b.argv[0].c_str(), Median(b.wall), Median(b.floor), Median(b.ratio),
        *std::min_element(b.ratio.begin(), b.ratio.end()),
        *std::max_element(b.ratio.begin(), b.ratio.end()), Median(b.user), Median(b.system),
        b.ratio.size(), Median(b.ratio_first), Median(b.ratio_second), Median(b.cpu));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "floor") {
    return Floor(args[1], args[2], args[3], args.size() > 4 && args[4] == "--sync");
  }
  auto dashes = std::find(args.begin(), args.end(), "--");
  if (args.size() >= 6 && args[0] == "pairs" && dashes != args.end() && dashes + 1 != args.end()) {
    std::vector<std::string> floor_args(args.begin() + 2, dashes);
    std::vector<std::string> program(dashes + 1, args.end());
    return Pairs(std::max(1, std::atoi(args[1].c_str())), floor_args, program);
  }
  if (args.size() >= 6 && args[0] == "versus" && dashes != args.end() && dashes + 1 != args.end()) {
    std::vector<std::string> floor_args(args.begin() + 2, dashes);
    std::vector<Build> builds;
    for (auto at = dashes; at != args.end();) {
      auto next = std::find(at + 1, args.end(), "--");
      if (next != at + 1) {
        Build build;
        build.argv.assign(at + 1, next);
        builds.push_back(std::move(build));
      }
      at = next;
    }
    return Versus(std::max(1, std::atoi(args[1].c_str())), floor_args, builds);
  }
  std::fprintf(stderr,
               "usage: quorvelt_floor floor HISTORY STATS BULLETIN [--sync]\n"
               "       quorvelt_floor pairs N HISTORY STATS BULLETIN [--sync] -- PROGRAM ARGS...\n"
               "       quorvelt_floor versus N HISTORY STATS BULLETIN [--sync] -- PROGRAM ARGS...\n"
               "                      [-- PROGRAM ARGS...]...\n");
  return 2;
}
