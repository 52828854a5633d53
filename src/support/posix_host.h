// The real host: DOS names resolved on a POSIX file system, and the one
// table that turns errno into a host failure.
#pragma once

#include <signal.h>

#include <string>

#include "support/descriptor.h"
#include "support/host.h"

namespace quorvelt {

// Resolves a DOS name to a host path: backslashes separate directories, and
// a component that does not exist as written is matched against the
// directory's entries regardless of letter case (an exact match wins). What
// cannot be matched stays as written, so new files take the given name.
std::string ResolveDosName(std::string_view name);

// Follows symbolic links from `path` to what they finally name, which may
// not exist yet (a dangling link names the file to create). Fails with
// ELOOP in errno after too many links.
bool FollowLinks(std::string path, std::string* target);

class PosixHost final : public Host {
 public:
  HostError Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                 int* fd) override;
  HostError Create(std::string_view name, HostLinks links, int* fd) override;
  HostError Close(int fd) override;
  HostError ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) override;
  HostError WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) override;
  HostError Size(int fd, int64_t* size) override;
  HostError Sync(int fd) override;
  HostError Truncate(int fd, int64_t size) override;
  HostError Info(std::string_view name, HostFileInfo* info) override;
  HostError Remove(std::string_view name) override;
  HostError SameFile(std::string_view a, std::string_view b, bool* same) override;
  HostError BeginReplace(std::string_view name, HostReplacement* replacement) override;
  HostError CopyInto(int from, HostReplacement* replacement) override;
  HostError CommitReplace(int from, HostReplacement* replacement) override;
  void AbortReplace(HostReplacement* replacement) override;
  HostError LockBoard() override;
  void HoldSignals() override;
  void ReleaseSignals() override;

  PosixHost() = default;
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

 private:
  sigset_t saved_signals_{};
  int signal_holds_ = 0;
  Descriptor board_lock_;
};

}  // namespace quorvelt
