// What the main run's kinds of system call cost on this machine, each alone
// and untraced (a tracer's own cost is ten times theirs): the probe behind
// the account of the run's system calls beside the floor's.
//
//   quorvelt_calls_probe calls
//       In a board's folder (the bulletin at BLT/STATS.BLT): the lookups (an
//       lstat of a name that is there and of one that is not, a folder
//       listed, getcwd), then the replacement's and the board's own calls
//       (a file's and a folder's sync, the look for another process's lock,
//       owner, mode and attributes, the board lock, a whole-file lock, a read
//       at the end of a file).
//   quorvelt_calls_probe reads HISTORY
//       The history read as the floor reads it (128 KiB blocks from the
//       start) and as the run does (blocks of 131,080 bytes, whole records of
//       40, newest first, not page-aligned), 201 times each.
//
// Each figure is a median; pin the probe with taskset.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The median cost of one call of `f`, in nanoseconds.
double EachNs(const std::function<void()>& f) {
  std::vector<double> rounds;
  for (int r = 0; r < 41; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) f();
    rounds.push_back(
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        1000);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

void Show(const char* what, const std::function<void()>& f) {
  std::printf("%-40s %7.0f ns\n", what, EachNs(f));
}

int Calls() {
  struct stat st;
  Show("lstat of the bulletin", [&] { lstat("BLT/STATS.BLT", &st); });
  Show("lstat of a name not there", [&] { lstat("BLT/Quorvelt.Dat", &st); });
  Show("getcwd", [&] {
    char here[4096];
    (void)!getcwd(here, sizeof here);
  });
  Show("the bulletin's folder listed", [&] {
    DIR* d = opendir("BLT");
    while (d != nullptr && readdir(d) != nullptr) {
    }
    if (d != nullptr) closedir(d);
  });
  Show("open, fstat, close", [&] {
    int fd = open("BLT/STATS.BLT", O_RDONLY | O_CLOEXEC);
    fstat(fd, &st);
    close(fd);
  });
  const char* scratch = "BLT/.calls-probe";
  int fd = open(scratch, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, "x", 1) != 1) {
    std::perror(scratch);
    return 2;
  }
  Show("fstat", [&] { fstat(fd, &st); });
  Show("fsync of a file", [&] { fsync(fd); });
  Show("a folder synced (open, fsync, close)", [&] {
    int dir = open("BLT", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
  });
  Show("another process's lock looked for", [&] {
    int f = open("BLT/STATS.BLT", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fcntl(f, F_OFD_GETLK, &fl);
    close(f);
  });
  Show("owner, mode, attributes listed", [&] {
    (void)!fchown(fd, st.st_uid, st.st_gid);
    fchmod(fd, 0644);
    listxattr("BLT/STATS.BLT", nullptr, 0);
  });
  Show("the board lock (open, flock, close)", [&] {
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    flock(dir, LOCK_EX | LOCK_NB);
    close(dir);
  });
  Show("a whole-file lock", [&] {
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fcntl(fd, F_OFD_SETLK, &fl);
  });
  Show("F_SETFL", [&] { fcntl(fd, F_SETFL, 0); });
  Show("signals held and let go", [&] {
    sigset_t held, saved;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &saved);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
  });
  char line[82];
  Show("a read at the end of a file", [&] { (void)!pread(fd, line, sizeof line, 1); });
  close(fd);
  unlink(scratch);
  return 0;
}

int Reads(const char* history) {
  int fd = open(history, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(history);
    return 2;
  }
  const long size = st.st_size;
  constexpr long kBlock = 128 * 1024, kRecordsBlock = 131080;
  std::vector<char> buffer(kRecordsBlock, 'x');
  auto median = [&](const std::function<void()>& pass) {
    std::vector<double> rounds;
    for (int r = 0; r < 201; ++r) {
      const auto start = std::chrono::steady_clock::now();
      pass();
      rounds.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
  };
  const double floor = median([&] {
    for (long at = 0; at < size; at += kBlock) (void)!pread(fd, buffer.data(), kBlock, at);
  });
  const double run = median([&] {
    for (long end = size; end > 0;) {
      const long from = std::max(0L, end - kRecordsBlock);
      (void)!pread(fd, buffer.data(), static_cast<size_t>(end - from), from);
      end = from;
    }
  });
  std::printf("128 KiB blocks from the start: %.1f us\n", floor);
  std::printf("131,080-byte blocks from the end: %.1f us\n", run);
  close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "calls") == 0) return Calls();
  if (argc == 3 && std::strcmp(argv[1], "reads") == 0) return Reads(argv[2]);
  std::fprintf(stderr, "usage: quorvelt_calls_probe calls | reads HISTORY\n");
  return 2;
}
