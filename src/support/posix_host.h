// The real host: DOS names resolved on a POSIX file system, and the one
// table that turns errno into a host failure.
#pragma once

#include <signal.h>

#include <string>

#include "support/host.h"

namespace quorvelt {

// Resolves a DOS name to a host path: backslashes separate directories, and
// a component that does not exist as written is matched against the
// directory's entries regardless of letter case (an exact match wins). What
// cannot be matched stays as written, so new files take the given name.
std::string ResolveDosName(std::string_view name);

class PosixHost final : public Host {
 public:
  HostError Open(std::string_view name, HostAccess access, HostLock lock, int* fd) override;
  HostError Create(std::string_view name, int* fd) override;
  HostError Close(int fd) override;
  HostError ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) override;
  HostError WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) override;
  HostError Size(int fd, int64_t* size) override;
  HostError Sync(int fd) override;
  HostError Truncate(int fd, int64_t size) override;
  HostError Info(std::string_view name, HostFileInfo* info) override;
  HostError Remove(std::string_view name) override;
  HostError BeginReplace(std::string_view name, HostReplacement* replacement) override;
  HostError CopyInto(int from, HostReplacement* replacement) override;
  HostError CommitReplace(int from, HostReplacement* replacement) override;
  void AbortReplace(HostReplacement* replacement) override;
  HostError LockBoard() override;

  PosixHost() = default;
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

 private:
  void BlockSignals();
  void RestoreSignals();

  sigset_t saved_signals_{};
  bool signals_blocked_ = false;
  int board_lock_ = -1;
};

}  // namespace quorvelt
