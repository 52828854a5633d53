// quorvelt-report's floors, and a runner that times commands turn about.
//
//   quorvelt_report_floor write BYTES FILE
//       Writes BYTES bytes to FILE, made afresh, in blocks of 128 KiB: the
//       least an export of that many bytes costs.
//   quorvelt_report_floor read-write HISTORY BYTES FILE
//       Reads HISTORY in blocks of 128 KiB and writes BYTES bytes to FILE,
//       made afresh, in blocks of 128 KiB as the reading goes, in one
//       process: the least an export to a file costs, since it reads the
//       history as well as writing (one start, one read, one write).
//   quorvelt_report_floor read-make HISTORY BYTES
//       Reads HISTORY as above and makes BYTES bytes of text on the way,
//       each byte stored once into a 128 KiB block, each block written to
//       standard output: the least a command that reads the history and
//       writes that much text costs (summary --by day --all-nodes writes
//       several times the history's bytes).
//   quorvelt_report_floor rounds N LIST
//       N rounds of every command of LIST, one after another in each round,
//       so a load that comes and goes falls on all of them alike; in LIST's
//       order in odd rounds and the other way round in even ones, so no
//       command always runs after the same one (whose file was just erased,
//       whose lines are in the caches) nor always first. A line of
//       LIST is LABEL, a tab, OUTPUT (- for /dev/null, or a file removed
//       before each run that takes the standard output), a tab, and the
//       command's words separated by spaces. Prints a line a run: round,
//       label, wall ms, processor ms (user and system).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "quorvelt_report_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

int Write(long long bytes, const std::string& path) {
  std::vector<char> block(size_t{128} * 1024, 'x');
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Die(path);
  for (long long left = bytes; left > 0;) {
    const size_t n =
        static_cast<size_t>(std::min<long long>(left, static_cast<long long>(block.size())));
    const ssize_t done = write(out, block.data(), n);
    if (done <= 0) Die(path);
    left -= done;
  }
  if (close(out) != 0) Die(path);
  return 0;
}

// Reads `history` in 128 KiB blocks while writing `bytes` bytes to `out`,
// each block of them stored afresh first when `make` (text made, not only
// copied), spread over the reading so both go on to the end.
int ReadAndWrite(const std::string& history, long long bytes, int out, bool make) {
  constexpr size_t kBlock = size_t{128} * 1024;
  std::vector<char> in_block(kBlock), out_block(kBlock, 'x');
  const int in = open(history.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Die(history);
  struct stat st = {};
  if (fstat(in, &st) != 0) Die(history);
  const long long reads = std::max<long long>(1, (st.st_size + kBlock - 1) / kBlock);
  long long left = bytes, done_reads = 0;
  char fill = 'a';
  auto write_some = [&](long long up_to) {
    while (left > 0 && bytes - left < up_to) {
      const size_t n = static_cast<size_t>(std::min<long long>(left, kBlock));
      if (make) {
        std::memset(out_block.data(), fill, n);  // a store a byte, as text made
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
      }
      const ssize_t put = write(out, out_block.data(), n);
      if (put <= 0) Die("write");
      left -= put;
    }
  };
  for (;;) {
    const ssize_t got = read(in, in_block.data(), kBlock);
    if (got < 0) Die(history);
    if (got == 0) break;
    ++done_reads;
    write_some(bytes * std::min(done_reads, reads) / reads);
  }
  write_some(bytes);
  close(in);
  return 0;
}

struct Command {
  std::string label, output;
  std::vector<std::string> words;
};

struct Timed {
  double wall_ms, cpu_ms;
};

Timed Run(const Command& c) {
  if (c.output != "-") (void)unlink(c.output.c_str());
  std::vector<char*> argv;
  for (const std::string& w : c.words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    const int out = c.output == "-" ? open("/dev/null", O_WRONLY)
                                    : open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0) _exit(126);
    dup2(out, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (wait4(pid, &status, 0, &usage) < 0) Die("wait4");
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quorvelt_report_floor: %s failed (status %d)\n", c.label.c_str(), status);
    std::exit(2);
  }
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          ms(usage.ru_utime) + ms(usage.ru_stime)};
}

int Rounds(int n, const std::string& list) {
  std::ifstream in(list);
  if (!in) Die(list);
  std::vector<Command> commands;
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    Command c{line.substr(0, a), line.substr(a + 1, b - a - 1), {}};
    std::istringstream words(line.substr(b + 1));
    for (std::string w; words >> w;) c.words.push_back(w);
    if (!c.words.empty()) commands.push_back(c);
  }
  for (int round = 1; round <= n; ++round) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const Command& c = commands[round % 2 == 1 ? i : commands.size() - 1 - i];
      const Timed t = Run(c);
      std::printf("%d\t%s\t%.3f\t%.3f\n", round, c.label.c_str(), t.wall_ms, t.cpu_ms);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "write") return Write(std::atoll(args[1].c_str()), args[2]);
  if (args.size() == 4 && args[0] == "read-write") {
    const int out = open(args[3].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) Die(args[3]);
    ReadAndWrite(args[1], std::atoll(args[2].c_str()), out, false);
    if (close(out) != 0) Die(args[3]);
    return 0;
  }
  if (args.size() == 3 && args[0] == "read-make") {
    return ReadAndWrite(args[1], std::atoll(args[2].c_str()), STDOUT_FILENO, true);
  }
  if (args.size() == 3 && args[0] == "rounds")
    return Rounds(std::max(1, std::atoi(args[1].c_str())), args[2]);
  std::fprintf(stderr,
               "usage: quorvelt_report_floor write BYTES FILE\n"
               "       quorvelt_report_floor read-write HISTORY BYTES FILE\n"
               "       quorvelt_report_floor read-make HISTORY BYTES\n"
               "       quorvelt_report_floor rounds N LIST\n");
  return 2;
}
