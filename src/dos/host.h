// The file layer's view of the operating system. One real implementation a
// platform (PosixHost, WindowsHost) holds every system call; tests put a
// fake in its place so each failure can be injected without root tricks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/host_error.h"
#include "base/result.h"

namespace quorvelt {

enum class HostAccess : uint8_t { kRead, kWrite, kReadWrite };
enum class HostLock : uint8_t { kNone, kShared, kExclusive };
// kRefuse is for files the run makes afresh each time (the work file): a
// link of that name is never followed, and a create starts a new file.
enum class HostLinks : uint8_t { kFollow, kRefuse };
// Whether a file made fresh keeps its name in its folder through a crash of
// the system. kTransient is for a file the run erases before it ends and the
// next run makes again (the work file): its content is never synced, so a
// durable name for it would keep nothing worth having.
enum class HostEntry : uint8_t { kDurable, kTransient };

struct HostFileInfo {
  bool exists = false;
  bool is_directory = false;
  bool read_only = false;  // the owner may not write it
  bool regular = false;    // a regular file: no directory, device, FIFO or socket
};

enum class HostStream : uint8_t { kOutput, kError };

// A failure told to the sysop in the host's own terms.
struct HostExplanation {
  std::string path;    // the host's name for the file, as far as it can be resolved
  std::string reason;  // the host's own words; empty when it has none
};

// A file being replaced: written under a temporary name beside its target,
// then renamed over it. Destroyed without a successful Commit, it removes its
// temporary and lets held signals through again: the target stays as it was.
class HostReplacement {
 public:
  virtual ~HostReplacement() = default;
  // Copies all of `from` into the replacement; a short write is kNoSpace.
  virtual HostError CopyFrom(int from) = 0;
  // Appends bytes made in memory; a short write is kNoSpace.
  virtual HostError Write(std::string_view bytes) = 0;
  // Gives the replacement `from`'s modification time (when `from` is an open
  // file), syncs it and renames it over its target. On failure the target is
  // unchanged.
  virtual HostError Commit(int from) = 0;
};

// A host failure as the file layer reports it: its DOS error number (from
// the one host-to-DOS table, in dos_files.cpp) and the host's cause.
Status HostFailure(HostError error);

class Host {
 public:
  virtual ~Host() = default;

  // Names are DOS names as the program holds them; the host resolves them.
  // Opens an existing file, never creates one; the lock is taken without waiting.
  // A FIFO or a terminal never blocks the open or a read: it reads as empty.
  virtual HostError Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                         int* fd) = 0;
  // Creates a file, or truncates an existing one; with kDurable, a file made
  // fresh has its entry made durable (its folder synced) before this returns.
  // With kRefuse, whatever stands under the name (not a directory) is removed
  // first and the file is created exclusively.
  virtual HostError Create(std::string_view name, HostLinks links, HostEntry entry, int* fd) = 0;
  virtual HostError Close(int fd) = 0;
  // Reads at `offset`, whatever the file's own position: the file layer
  // keeps its positions itself and relies on no host's (Windows moves its
  // own on such a read). Only the `*got` bytes it read are written to
  // `data`: a read of nothing leaves it as it was, which the file layer's
  // block relies on at the end of a file. Several threads may read at once,
  // each into its own buffer, while one writes another file: every host
  // keeps that safe.
  virtual HostError ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) = 0;
  virtual HostError WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) = 0;
  virtual HostError Size(int fd, int64_t* size) = 0;
  virtual HostError Sync(int fd) = 0;
  virtual HostError Truncate(int fd, int64_t size) = 0;
  virtual HostError Info(std::string_view name, HostFileInfo* info) = 0;
  virtual HostError Remove(std::string_view name) = 0;
  // Whether two names are one file on disk, through links and letter case,
  // or would become one when created.
  virtual HostError SameFile(std::string_view a, std::string_view b, bool* same) = 0;
  // Whether `name` is one file with any of `others`, as SameFile tells it;
  // a pair SameFile fails on is no match. A host may look `name`, and the
  // folders they share, up once for all of them.
  virtual bool SameAsAny(std::string_view name, const std::vector<std::string>& others) {
    for (const std::string& other : others) {
      bool same = false;
      if (SameFile(name, other, &same) == HostError::kNone && same) return true;
    }
    return false;
  }

  // Atomic replacement of a file's whole content. Only a regular file is
  // replaced (keeping its mode, owner, group and extended attributes), and
  // not while another process holds a lock on it (kSharing); a character
  // device is written into as a stream; anything else is kAccessDenied.
  // Termination signals are held from here until the replacement is gone.
  // On success the replacement is never null.
  virtual Result<std::unique_ptr<HostReplacement>> BeginReplace(std::string_view name) = 0;
  // As BeginReplace, and kAccessDenied where the file it would replace is
  // one of `others` as SameFile tells it: the own-file check made again on
  // what the replacement opened, so a name swapped after an earlier check
  // for a link to one of them is not followed onto it. A host that cannot
  // tell what it opened checks no more than BeginReplace.
  virtual Result<std::unique_ptr<HostReplacement>> BeginReplaceApartFrom(
      std::string_view name, const std::vector<std::string>& others) {
    (void)others;
    return BeginReplace(name);
  }

  // Writes all of `bytes` to the process's standard output or error, as a
  // stream; a reader that has gone is kBrokenPipe.
  virtual HostError WriteStandard(HostStream stream, std::string_view bytes) = 0;

  // Takes the board in the current directory for this run, without waiting,
  // and keeps it until this host is destroyed; kSharing while another run
  // holds it, whoever that run works as. Any other failure means the board
  // could not be locked at all.
  virtual HostError LockBoard() = 0;

  // How many CPUs this process may run on at once (its affinity, lowered
  // to a CPU quota set on it); at least 1. Looked up on each call.
  virtual unsigned UsableCpus() = 0;

  // Explains a failure met on `name`: the host's path for it, and why,
  // looked at again now. A host without words of its own gives the name.
  virtual HostExplanation Explain(std::string_view name, HostError error) {
    (void)error;
    return {std::string(name), ""};
  }

  // Holds off termination signals (nested); they take effect on release.
  virtual void HoldSignals() = 0;
  virtual void ReleaseSignals() = 0;
};

}  // namespace quorvelt
