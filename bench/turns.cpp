// Programs run in turns, many times each, in a board's folder: the
// percentiles of each one's wall time, finer than a median of a few pairs
// where the differences are tens of microseconds on a shared machine.
//
//   quorvelt_turns N PROGRAM...
//       N rounds; in each, every PROGRAM once, in the order given, its
//       standard output to /dev/null. A PROGRAM named ...quorvelt_floor is
//       run as the floor of the board's bulletin ("floor Quorvelt.Dat
//       PCBSTATS.DAT BLT/STATS.BLT"); any other with "/U=NO". Prints the
//       10th, 25th and 50th percentiles of each in microseconds.
//   quorvelt_turns N --start PROGRAM...
//       The same for the bare starts: the floor with no arguments (its
//       usage line, on standard error, which goes to /dev/null too), any
//       other with "--version".
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  const bool bare = argc >= 3 && std::string(argv[2]) == "--start";
  const int first = bare ? 3 : 2;
  if (argc <= first || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: quorvelt_turns N [--start] PROGRAM...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<std::vector<double>> walls(static_cast<size_t>(argc - first));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (bare) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string floor_args[] = {"floor", "Quorvelt.Dat", "PCBSTATS.DAT", "BLT/STATS.BLT"};
  std::string run_arg = bare ? "--version" : "/U=NO";
  for (int round = 0; round < rounds; ++round) {
    for (int p = first; p < argc; ++p) {
      const bool floor = std::string(argv[p]).find("quorvelt_floor") != std::string::npos;
      std::vector<char*> args = {argv[p]};
      if (floor) {
        if (!bare) {
          for (std::string& arg : floor_args) args.push_back(arg.data());
        }
      } else {
        args.push_back(run_arg.data());
      }
      args.push_back(nullptr);
      const auto start = std::chrono::steady_clock::now();
      pid_t pid = 0;
      int status = 0;
      // The floor's usage line ends with status 2.
      const int expected = bare && floor ? 2 : 0;
      if (posix_spawn(&pid, argv[p], &actions, nullptr, args.data(), environ) != 0 ||
          waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
          WEXITSTATUS(status) != expected) {
        std::fprintf(stderr, "quorvelt_turns: %s failed\n", argv[p]);
        return 2;
      }
      walls[static_cast<size_t>(p - first)].push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  for (int p = first; p < argc; ++p) {
    std::vector<double>& w = walls[static_cast<size_t>(p - first)];
    std::sort(w.begin(), w.end());
    std::printf("%s: p10 %.0f p25 %.0f p50 %.0f us (%zu runs)\n", argv[p], w[w.size() / 10],
                w[w.size() / 4], w[w.size() / 2], w.size());
  }
  return 0;
}
