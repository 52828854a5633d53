// The POSIX host: DOS names resolved on a POSIX file system, and the one
// table that turns errno into a host failure.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dos/descriptor.h"
#include "dos/dos_names.h"
#include "dos/host.h"

namespace quorvelt {

// Resolves a DOS name to a host path: backslashes separate directories, and
// a component that does not exist as written is matched against the
// directory's entries regardless of letter case (an exact match wins). What
// cannot be matched stays as written, so new files take the given name.
std::string ResolveDosName(std::string_view name);

// Follows symbolic links from `path` to what they finally name, which may
// not exist yet (a dangling link names the file to create), walking it a
// name at a time as an output's way is walked. Fails with the host's reason
// a link could not be read, or after too many links, and "access denied" at
// a link it may not follow: as the kernel's protected links have it, in a
// sticky folder that its group or everyone may write (/tmp) only a link made
// by the folder's owner or by the user this process works as is followed, at
// the name and among the folders on its way. Where a folder on the way is
// not there, the way ends in it.
Result<std::string> FollowLinks(std::string path);

// The CPUs a process may use: `affinity` (the CPUs of its mask) lowered to
// the quota of its control group and of every group above it (cgroup v2
// "cpu.max": "QUOTA PERIOD", or "max" for none), a quota rounded up to whole
// CPUs. `cgroup_root` is where the control groups are mounted and
// `self_cgroup` the process's /proc/self/cgroup. At least 1.
unsigned CpusWithin(unsigned affinity, const std::string& cgroup_root,
                    std::string_view self_cgroup);

// What one operation of the host has learnt of the names it looked up
// (posix_host.cpp).
class NameLookups;

class PosixHost final : public Host {
 public:
  // The drives' folders are taken as the host spells them (links resolved),
  // so that the one holding the current directory is found.
  explicit PosixHost(DriveMap drives = {});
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
  HostError SameFile(std::string_view a, std::string_view b, bool* same) override;
  // The name and the folders the names share are looked up once.
  bool SameAsAny(std::string_view name, const std::vector<std::string>& others) override;
  Result<std::unique_ptr<HostReplacement>> BeginReplace(std::string_view name) override;
  // The target as opened is compared with `others` (each looked up by name).
  Result<std::unique_ptr<HostReplacement>> BeginReplaceApartFrom(
      std::string_view name, const std::vector<std::string>& others) override;
  HostError WriteStandard(HostStream stream, std::string_view bytes) override;
  HostError LockBoard() override;
  // The resolved path, made absolute, and errno's words for the failure,
  // with the folder that is missing or not writable where that is the cause.
  HostExplanation Explain(std::string_view name, HostError error) override;
  unsigned UsableCpus() override;
  void HoldSignals() override;
  void ReleaseSignals() override;

  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  // Called with each name on an output's way (as walked) once it has been
  // looked at and before it is used: where a test stands in for another user
  // who changes a folder or a link meanwhile.
  using WayWatch = std::function<void(const std::string& walked)>;
  void WatchWays(WayWatch watch);

  // How long a device output may take nothing before its write fails: a
  // printer gone off line or a terminal held by its flow control must not
  // hold an unattended run for ever.
  static constexpr std::chrono::milliseconds kLongestDeviceWait{30000};
  void BoundDeviceWaits(std::chrono::milliseconds longest) { device_wait_ = longest; }

  // Closes `fd` on a thread of its own, joined by the next call or the
  // host's end: the last close of a large replaced file frees its pages,
  // which then overlaps the run's next work.
  void CloseAside(Descriptor fd);

 private:
  struct Side;
  // A DOS name through the drive map (MapDosName), before letter case is matched.
  HostError Map(std::string_view name, NameLookups& lookups, std::string* mapped) const;
  // The host path of a DOS name: Map, then ResolveDosName's walk.
  HostError Resolve(std::string_view name, NameLookups& lookups, std::string* path) const;
  // One side of a same-file check: resolved, its links followed, looked at.
  HostError LookAt(std::string_view name, NameLookups& lookups, Side* side) const;
  // Whether the file `st` tells of is one of `others`, looked at by name.
  bool OneOf(const struct stat& st, const std::vector<std::string>& others,
             NameLookups& lookups) const;
  // SameFile's answer for two sides looked at.
  static bool SameSides(const Side& a, const Side& b, NameLookups& lookups);

  DriveMap drives_;
  bool any_drive_ = false;  // only then does a name need the current directory
  sigset_t saved_signals_{};
  int signal_holds_ = 0;
  Descriptor board_lock_;         // the lock file, removed at the end while still held
  Descriptor board_folder_lock_;  // the directory, where it could be opened
  std::thread closing_;
  WayWatch way_watch_;
  std::chrono::milliseconds device_wait_ = kLongestDeviceWait;
};

}  // namespace quorvelt
