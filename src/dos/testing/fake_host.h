// An in-memory host for tests: files by name, failures injected per
// operation, name and call, and a log of what was touched.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dos/host.h"

namespace quorvelt {

class FakeHost final : public Host {
 public:
  enum class Op {
    kOpen,
    kCreate,
    kClose,
    kRead,
    kWrite,
    kSize,
    kSync,
    kInfo,
    kRemove,
    kReplace,
    kCopy,
    kCommit,
    kStandard  // names "stdout" and "stderr"
  };

  struct File {
    std::string bytes;
    bool read_only = false;
    bool is_directory = false;
    bool is_special = false;  // a FIFO or a device
    HostLock locked_elsewhere = HostLock::kNone;
  };

  // Names are kept as given, with backslashes turned into slashes.
  std::map<std::string, File> files;
  std::vector<std::string> log;
  // At most this many bytes go through one write call (a short write).
  size_t write_limit = SIZE_MAX;
  // A write that would take a file past this many bytes ends the test
  // program: a run that never ends (and would fill any disk) fails its test
  // instead of hanging it.
  size_t size_limit = SIZE_MAX;
  // Size answers this many bytes more than a file holds: one cut short
  // after its size was taken.
  int64_t size_beyond = 0;
  int next_fd = 100;
  // Pairs of names that are one file on disk.
  std::vector<std::pair<std::string, std::string>> aliases;
  // LockBoard answers kSharing this many more times.
  int board_busy_for = 0;
  // Then LockBoard answers this.
  HostError board_lock_error = HostError::kNone;
  int signal_holds = 0;
  // What UsableCpus answers, and how often it was asked.
  unsigned cpus = 1;
  int cpu_lookups = 0;
  // Each read and write call, as "read NAME OFFSET SIZE" (the size asked
  // for) or "write NAME OFFSET SIZE".
  std::vector<std::string> transfers;
  // For each write call, whether termination signals were held then.
  std::vector<bool> writes_held;
  // What went to standard output and standard error.
  std::string standard_output, standard_error;

  void AddFile(std::string name, std::string bytes, bool read_only = false);
  void AddDirectory(std::string name);
  bool Has(const std::string& name) const;
  const std::string& Bytes(const std::string& name) const;
  // Fails calls `first` to `first + count - 1` (1-based) of `op` on `name`;
  // a count of 0 fails every call from `first` on. An empty name matches any.
  void FailOn(Op op, std::string name, HostError error, int first = 1, int count = 1);
  int OpenCount() const { return static_cast<int>(open_.size()); }

  HostError Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                 int* fd) override;
  HostError Create(std::string_view name, HostLinks links, HostEntry entry, int* fd) override;
  HostError Close(int fd) override;
  HostError ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) override;
  HostError WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) override;
  HostError Size(int fd, int64_t* size) override;
  HostError Sync(int fd) override;
  HostError Truncate(int fd, int64_t size) override;
  HostError Info(std::string_view name, HostFileInfo* info) override;
  HostError Remove(std::string_view name) override;
  // Names are one file when they match ignoring letter case, or when
  // `aliases` ties them together (a link).
  HostError SameFile(std::string_view a, std::string_view b, bool* same) override;
  Result<std::unique_ptr<HostReplacement>> BeginReplace(std::string_view name) override;
  // kAccessDenied where the file there is one of `others` by SameFile.
  Result<std::unique_ptr<HostReplacement>> BeginReplaceApartFrom(
      std::string_view name, const std::vector<std::string>& others) override;
  HostError WriteStandard(HostStream stream, std::string_view bytes) override;
  // The name an open descriptor stands for; empty when it is not open.
  std::string NameOfOpen(int fd) const { return NameOf(fd); }
  // Whether an injected failure is due for this call (and counts the call).
  HostError Injected(Op op, const std::string& name);
  HostError LockBoard() override {
    log.push_back("lock board");
    if (board_busy_for > 0) {
      --board_busy_for;
      return HostError::kSharing;
    }
    return board_lock_error;
  }
  unsigned UsableCpus() override {
    ++cpu_lookups;
    return cpus;
  }
  void HoldSignals() override { ++signal_holds; }
  void ReleaseSignals() override { --signal_holds; }

 private:
  struct Failure {
    Op op;
    std::string name;
    HostError error;
    int first, count, seen = 0;
  };
  struct OpenFile {
    std::string name;
    HostLock lock;
  };

  HostError Missing(const std::string& name) const;
  std::string NameOf(int fd) const;

  std::vector<Failure> failures_;
  std::map<int, OpenFile> open_;
  // Reads on several threads and a write at once; a copy of the fake has
  // its own.
  struct Guard {
    std::mutex mutex;
    Guard() = default;
    Guard(const Guard&) {}
    Guard& operator=(const Guard&) { return *this; }
  } io_;
};

}  // namespace quorvelt
