#include "dos/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "dos/broken_pipe.h"
#include "dos/output_file.h"
#include "dos/standard_streams.h"
#include "dos/walked_names.h"
#include "dos/write_behind.h"

namespace quorvelt {

namespace {

// The board's lock: every run of every program that changes the board takes it.
constexpr const char* kBoardLockFile = ".quorvelt-board.lock";

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// `dir` (empty for the working directory) and one name in it.
std::string JoinPath(const std::string& dir, std::string_view name) {
  if (dir.empty() || dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// A folder as it is opened to be listed: "." for the working directory, and
// without the separator a walk leaves after it, so it reads as ParentOf gives it.
std::string FolderOf(const std::string& dir) {
  if (dir.empty()) return ".";
  if (dir.size() > 1 && dir.back() == '/') return dir.substr(0, dir.size() - 1);
  return dir;
}

}  // namespace

// What one operation of the host learns as it looks names up: what lstat
// said of each path it asked about, the entries of each folder it listed,
// and the current directory. Names resolved together (a same-file check of
// the bulletin against the run's files) and the steps that follow on one
// path (its links, whether it is there, what it is) then ask the file system
// once. It lives for that one operation only, and nothing is asked of it once
// the operation has begun to make, erase or rename anything: a file made or
// erased afterwards, by this run or by another process, is seen by the next
// operation. Within the operation its answers are the file system's of one
// moment, as the calls it saves would have been a moment apart.
class NameLookups {
 public:
  // lstat of `path`: 0 with `*st` filled, or lstat's errno.
  int Lstat(const std::string& path, struct stat* st) {
    for (const Looked& looked : looked_) {
      if (looked.path != path) continue;
      if (looked.error == 0) *st = looked.st;
      return looked.error;
    }
    Looked looked{path, 0, {}};
    if (lstat(path.c_str(), &looked.st) != 0) looked.error = errno;
    if (looked.error == 0) *st = looked.st;
    looked_.push_back(std::move(looked));
    return looked_.back().error;
  }
  // stat of `path`: its lstat where that is no link (or no entry at all).
  int Stat(const std::string& path, struct stat* st) {
    const int error = Lstat(path, st);
    if (error == ENOENT || (error == 0 && !S_ISLNK(st->st_mode))) return error;
    return stat(path.c_str(), st) == 0 ? 0 : errno;
  }
  // The entry of `dir` that is `name` ignoring letter case (the first the
  // folder lists); empty when none is.
  std::string FindIgnoringCase(const std::string& dir, std::string_view name) {
    const Listing& listing = Listed(FolderOf(dir));
    for (const std::string& entry : listing.names) {
      if (SameIgnoringAsciiCase(entry, name)) return entry;
    }
    return {};
  }
  // Whether `dir` (as ParentOf gives it) was listed: then it is a folder.
  bool ListedFolder(const std::string& dir) const {
    for (const Listing& listing : listings_) {
      if (listing.dir == dir) return listing.opened;
    }
    return false;
  }
  const std::string& CurrentDir() {
    if (!asked_current_dir_) {
      asked_current_dir_ = true;
      if (char* here = getcwd(nullptr, 0)) {
        current_dir_ = here;
        free(here);
      }
    }
    return current_dir_;
  }

 private:
  struct Looked {
    std::string path;
    int error;
    struct stat st;
  };
  struct Listing {
    std::string dir;
    bool opened = false;
    std::vector<std::string> names;
  };
  const Listing& Listed(const std::string& dir) {
    for (const Listing& listing : listings_) {
      if (listing.dir == dir) return listing;
    }
    Listing listing{dir, false, {}};
    if (DIR* d = opendir(dir.c_str())) {
      listing.opened = true;
      while (dirent* entry = readdir(d)) listing.names.emplace_back(entry->d_name);
      closedir(d);
    }
    listings_.push_back(std::move(listing));
    return listings_.back();
  }

  std::vector<Looked> looked_;
  std::vector<Listing> listings_;
  std::string current_dir_;
  bool asked_current_dir_ = false;
};

namespace {

// A missing file and a missing directory both give ENOENT; DOS tells them
// apart. A folder the operation listed is one.
HostError MissingError(const std::string& path, const NameLookups* lookups = nullptr) {
  struct stat st;
  std::string parent = ParentOf(path);
  if (lookups != nullptr && lookups->ListedFolder(parent)) return HostError::kNotFound;
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return HostError::kNotFound;
  return HostError::kPathNotFound;
}

HostError FromErrno(int error, const std::string& path, const NameLookups* lookups = nullptr) {
  switch (error) {
    case 0:
      return HostError::kNone;
    case ENOENT:
      return MissingError(path, lookups);
    case ENOTDIR:
    case ELOOP:
      return HostError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return HostError::kTooManyOpen;
    case EACCES:
    case EPERM:
    case EISDIR:
      return HostError::kAccessDenied;
    case EBADF:
      return HostError::kBadHandle;
    case EXDEV:
      return HostError::kCrossDevice;
    case ENAMETOOLONG:
      return HostError::kNameTooLong;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostError::kNoSpace;
    case EAGAIN:
      return HostError::kSharing;
    case EROFS:
      return HostError::kReadOnlyFs;
    case EIO:
      return HostError::kIo;
    case ENXIO:
    case ENODEV:
      return HostError::kNoDevice;
    case EPIPE:
      return HostError::kBrokenPipe;
    default:
      return HostError::kOther;
  }
}

HostError LastError(const std::string& path = {}) { return FromErrno(errno, path); }

// Makes a directory's entries durable; where that cannot be done, the
// entries reach the disk with the next write-back all the same.
void SyncDirectory(const std::string& dir) {
  Descriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) (void)!fsync(fd.get());
}

HostError TakeLock(int fd, HostLock lock) {
  if (lock == HostLock::kNone) return HostError::kNone;
  struct flock fl = {};
  fl.l_type = lock == HostLock::kShared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return HostError::kNone;
  if (errno == EAGAIN || errno == EACCES) return HostError::kSharing;
  return LastError();
}

// Removes the temporaries of killed runs from the folder `dir` is open on
// (for reading, at its start): a temporary still in use is locked.
void RemoveStaleTemporaries(int dir) {
  alignas(struct dirent64) char block[4096];
  for (;;) {
    const ssize_t got = getdents64(dir, block, sizeof block);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name.rfind(".quorvelt-", 0) != 0 || name.size() != 16) continue;
      // A temporary is a regular file: a FIFO or a device under such a name
      // (another user's, in a shared folder) is not opened, nor erased.
      if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
      Descriptor fd(
          openat(dir, entry->d_name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
      struct stat st;
      if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (TakeLock(fd.get(), HostLock::kExclusive) == HostError::kNone) {
        unlinkat(dir, entry->d_name, 0);
      }
    }
  }
}

// The rule FollowLinks keeps for each link on its way (posix_host.h), for a
// link of `owner` in a folder that stat gave as `folder`.
bool MayFollow(const struct stat& folder, uid_t owner) {
  const bool shared =
      (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !shared || owner == folder.st_uid || owner == geteuid();
}

// The rule for a link looked at by name, its folder too (a same-file check).
bool MayFollowLink(const std::string& link, const struct stat& link_st) {
  struct stat folder;
  if (stat(ParentOf(link).c_str(), &folder) != 0) return false;
  return MayFollow(folder, link_st.st_uid);
}

// The same rule for the links among the folders on the way to `path`, which
// the kernel follows: where it is not set to keep the rule itself
// (fs.protected_symlinks), another user's link to a folder of root's would
// take the output there. The link refused is told in `refused`.
bool MayFollowFolders(const std::string& path, NameLookups& lookups, std::string* refused) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat st;
    // What is not there holds no link further on either.
    if (lookups.Lstat(folder, &st) != 0) return true;
    if (S_ISLNK(st.st_mode) && !MayFollowLink(folder, st)) {
      *refused = folder;
      return false;
    }
  }
  return true;
}

// FollowLinks by name, each hop's lstat asked of the operation's lookups:
// for a same-file check, which only looks. An output walks its way by
// descriptor instead (OutputWay), so that what it checked is what it uses.
Result<std::string> FollowLinksByName(std::string path, NameLookups& lookups) {
  constexpr int kMostLinks = 40;  // as the kernel allows
  std::string refused;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    if (!MayFollowFolders(path, lookups, &refused)) return HostFailure(HostError::kAccessDenied);
    struct stat st;
    if (lookups.Lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // The links are read here, not by the kernel, so its rule for a folder
    // such as /tmp is kept here: another user's link there is no way for a
    // root run to its target.
    if (!MayFollowLink(path, st)) return HostFailure(HostError::kAccessDenied);
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1);
    ssize_t n = readlink(path.c_str(), text.data(), text.size());
    // A link gone since, or grown past its size, ends the way here.
    if (n < 0 && errno != ENOENT) return HostFailure(LastError(path));
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return path;
    std::string link(text.data(), static_cast<size_t>(n));
    path = link[0] == '/' ? link : ParentOf(path) + "/" + link;
  }
  return HostFailure(FromErrno(ELOOP, path));
}

// An output's way, walked a name at a time from an opened folder: each
// folder is opened as itself, never through a link, and entered through what
// was opened; each link is judged by what was opened (its owner, and the mode
// of the folder it is in) and read through its own descriptor. A name looked
// at and then used again by name could be swapped meanwhile for another
// user's link, which a root run would then follow: here what was checked is
// what is used, down to the final folder, in which the output is then
// opened, made, renamed and erased through that folder's descriptor.
class OutputWay {
 public:
  // `lookups` (may be null) gives the first look at the output's own name
  // where no link was followed on the way; a look is only a hint, since the
  // name is opened afresh (not through a link) before it is used.
  OutputWay(std::string path, NameLookups* lookups, const PosixHost::WayWatch* watch)
      : path_(std::move(path)), lookups_(lookups), watch_(watch) {
    PushNames(path_, &names_);
  }

  // Walks to the output's own name, following the links at it as the rule
  // allows. kPathNotFound where a folder on the way is missing or no folder
  // (missing() then), kAccessDenied at a link the rule refuses (refused()).
  HostError Walk();
  // The output's name was found a link on opening it: judged and read through
  // its own descriptor, and walked on to its target. A name that is no link
  // (any more) is looked at again instead.
  HostError FollowName();
  // Opens the final folder to be read where it was not (then it can be listed
  // and synced); false where it may not be read.
  bool Readable();

  int folder() const { return folder_ ? folder_.get() : AT_FDCWD; }
  Descriptor TakeFolder() { return std::move(folder_); }
  const std::string& name() const { return name_; }
  // 0 or the errno of the last look at the output's name, and what it saw.
  int looked() const { return looked_; }
  const struct stat& seen() const { return seen_; }
  void Saw(const struct stat& st) {
    looked_ = 0;
    seen_ = st;
  }
  bool missing() const { return missing_; }
  bool linked() const { return links_ > 0; }  // a link was followed on the way
  const std::string& refused() const { return refused_; }
  // The output's path as walked, the names not reached yet after it.
  std::string Walked() const {
    if (names_.empty()) return JoinPath(where_, name_);
    std::string walked = where_;
    for (size_t at = names_.size(); at-- > 0;) walked = JoinPath(walked, names_[at]);
    return walked;
  }

 private:
  static constexpr int kMostLinks = 40;  // as the kernel allows
  static constexpr int kFolder = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

  HostError Begin();
  HostError Follow(const Descriptor& link, const struct stat& st, const std::string& name);
  HostError FollowAtName(bool* followed);
  HostError Stopped(int error, std::string name) {
    names_.push_back(std::move(name));
    missing_ = error == ENOENT || error == ENOTDIR;
    return missing_ ? HostError::kPathNotFound : FromErrno(error, Walked());
  }
  void Watched(const std::string& walked) const {
    if (watch_ != nullptr && *watch_) (*watch_)(walked);
  }

  std::string path_;
  NameLookups* lookups_;
  const PosixHost::WayWatch* watch_;
  std::vector<std::string> names_;
  Descriptor folder_;      // none: the current directory
  bool readable_ = false;  // folder_ opened to be read
  bool folder_seen_ = false;
  struct stat folder_st_ = {};
  std::string where_;  // the folder as walked ("" for the current one)
  std::string name_;
  int looked_ = ENOENT;
  struct stat seen_ = {};
  int links_ = 0;
  bool begun_ = false;
  bool missing_ = false;
  std::string refused_;
};

HostError OutputWay::Begin() {
  begun_ = true;
  if (path_.empty() || path_[0] != '/') return HostError::kNone;
  folder_ = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  where_ = "/";
  return folder_ ? HostError::kNone : LastError();
}

HostError OutputWay::Walk() {
  if (!begun_) {
    if (HostError e = Begin(); e != HostError::kNone) return e;
  }
  for (;;) {
    if (names_.empty()) return HostError::kPathNotFound;
    std::string name = std::move(names_.back());
    names_.pop_back();
    if (names_.empty()) {
      name_ = std::move(name);
      if (lookups_ != nullptr && links_ == 0) {
        looked_ = lookups_->Lstat(path_, &seen_);
      } else {
        looked_ = fstatat(folder(), name_.c_str(), &seen_, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
      }
      bool followed = false;
      if (looked_ == 0 && S_ISLNK(seen_.st_mode)) {
        if (HostError e = FollowAtName(&followed); e != HostError::kNone) return e;
      }
      if (followed) continue;
      Watched(Walked());
      return HostError::kNone;
    }
    // A folder on the way; the one the output's name is in is opened to be
    // read, where it may be, so it is listed and synced through it too.
    const bool last = names_.size() == 1;
    Descriptor fd(openat(folder(), name.c_str(), (last ? O_RDONLY : O_PATH) | kFolder));
    bool readable = last && fd;
    if (!fd && last && errno == EACCES)
      fd = Descriptor(openat(folder(), name.c_str(), O_PATH | kFolder));
    if (!fd) {
      if (errno != ENOTDIR) return Stopped(errno, std::move(name));
      // A link, or no folder: told apart by the name opened as itself.
      Descriptor self(openat(folder(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st;
      if (!self || fstat(self.get(), &st) != 0) return Stopped(errno, std::move(name));
      if (S_ISLNK(st.st_mode)) {
        if (HostError e = Follow(self, st, name); e != HostError::kNone) return e;
        continue;
      }
      if (!S_ISDIR(st.st_mode)) return Stopped(ENOTDIR, std::move(name));
      fd = std::move(self);  // a folder again since: entered as it was opened
      readable = false;
    }
    const std::string walked = JoinPath(where_, name);
    Watched(walked);
    folder_ = std::move(fd);
    readable_ = readable;
    folder_seen_ = false;
    where_ = walked;
  }
}

HostError OutputWay::Follow(const Descriptor& link, const struct stat& st,
                            const std::string& name) {
  const std::string walked = JoinPath(where_, name);
  if (++links_ > kMostLinks) return FromErrno(ELOOP, walked);
  if (!folder_seen_) {
    folder_seen_ =
        (folder_ ? fstat(folder_.get(), &folder_st_) : fstatat(AT_FDCWD, ".", &folder_st_, 0)) == 0;
  }
  // The links are read here, not by the kernel, so its rule for a folder
  // such as /tmp is kept here: another user's link there is no way for a
  // root run to its target. A folder that cannot be looked at trusts none.
  if (!folder_seen_ || !MayFollow(folder_st_, st.st_uid)) {
    refused_ = walked;
    return HostError::kAccessDenied;
  }
  Watched(walked);
  std::string target(PATH_MAX, '\0');
  const ssize_t got = readlinkat(link.get(), "", target.data(), target.size());
  if (got < 0) return FromErrno(errno, walked);
  if (got == 0) return HostError::kPathNotFound;
  if (static_cast<size_t>(got) == target.size()) return HostError::kNameTooLong;
  target.resize(static_cast<size_t>(got));
  PushNames(target, &names_);
  if (target[0] == '/') {
    folder_ = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return LastError();
    readable_ = false;
    folder_seen_ = false;
    where_ = "/";
  }
  return HostError::kNone;
}

HostError OutputWay::FollowAtName(bool* followed) {
  *followed = false;
  Descriptor self(openat(folder(), name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!self || fstat(self.get(), &st) != 0) {
    looked_ = errno;
    return HostError::kNone;
  }
  if (!S_ISLNK(st.st_mode)) {
    Saw(st);
    return HostError::kNone;
  }
  *followed = true;
  std::string name = std::move(name_);
  name_.clear();
  return Follow(self, st, name);
}

HostError OutputWay::FollowName() {
  bool followed = false;
  if (HostError e = FollowAtName(&followed); e != HostError::kNone) return e;
  return followed ? Walk() : HostError::kNone;
}

bool OutputWay::Readable() {
  if (readable_) return true;
  Descriptor fd(openat(folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return false;
  folder_ = std::move(fd);
  readable_ = true;
  return true;
}

}  // namespace

Result<std::string> FollowLinks(std::string path) {
  OutputWay way(std::move(path), nullptr, nullptr);
  HostError error = way.Walk();
  // What is not there holds no link further on either: the way ends there.
  if (error != HostError::kNone && !way.missing()) return HostFailure(error);
  return way.Walked();
}

namespace {

// A name up to any NUL, its backslashes made the host's separators.
std::string HostSpelling(std::string_view name) {
  std::string given(name.substr(0, name.find('\0')));
  std::replace(given.begin(), given.end(), '\\', '/');
  return given;
}

// ResolveDosName's walk over `given` (HostSpelling's): with `lookups`, a
// component not there as written is matched in its folder ignoring case;
// without, every component is taken as written, which is what the walk
// gives for a name whose every component is there as written.
std::string Walk(const std::string& given, NameLookups* lookups) {
  std::string resolved = !given.empty() && given[0] == '/' ? "/" : "";
  // Once a component is not there, the rest cannot be either: stop looking.
  bool matching = lookups != nullptr;
  for (size_t pos = resolved.size(); pos <= given.size();) {
    size_t end = std::min(given.find('/', pos), given.size());
    std::string_view component = std::string_view(given).substr(pos, end - pos);
    if (!component.empty()) {
      std::string candidate = JoinPath(resolved, component);
      struct stat st;
      if (matching && component != "." && component != ".." &&
          lookups->Lstat(candidate, &st) != 0) {
        std::string found = lookups->FindIgnoringCase(resolved, component);
        matching = !found.empty();
        if (matching) candidate = JoinPath(resolved, found);
      }
      resolved = candidate;
    }
    // A doubled separator is one; a trailing one is kept, as the name gave it.
    if (end < given.size() && !resolved.empty() && resolved.back() != '/') resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

// The walk, asked first in one lstat: a path there as written has every
// component there as written (the kernel found each on its way), so the
// walk would take each as written. Otherwise the walk looks, and the
// written path's failed lstat is not asked again.
std::string Resolved(std::string_view name, NameLookups& lookups) {
  const std::string given = HostSpelling(name);
  std::string written = Walk(given, nullptr);
  struct stat st;
  if (lookups.Lstat(written, &st) == 0) return written;
  return Walk(given, &lookups);
}

}  // namespace

std::string ResolveDosName(std::string_view name) {
  NameLookups lookups;
  return Resolved(name, lookups);
}

PosixHost::PosixHost(DriveMap drives) : drives_(std::move(drives)) {
  for (std::string& root : drives_.roots) {
    if (root.empty()) continue;
    any_drive_ = true;
    // A folder spelt in another letter case is found as the drive's names
    // are, so the current drive is known by it too.
    char* real = realpath(root.c_str(), nullptr);
    if (real == nullptr) real = realpath(ResolveDosName(root).c_str(), nullptr);
    if (real != nullptr) {
      root = real;
      free(real);
    }
  }
}

HostError PosixHost::Map(std::string_view name, NameLookups& lookups, std::string* mapped) const {
  // Only a rooted name or one that climbs needs to know the current drive,
  // and only where some drive is mapped: with none, MapDosName leaves every
  // name as it is, wherever the run is.
  std::string_view current_dir;
  if (any_drive_ &&
      (name.find('\\') != std::string_view::npos || name.find("..") != std::string_view::npos)) {
    current_dir = lookups.CurrentDir();
  }
  return MapDosName(name, drives_, current_dir, HostNames::kPosix, mapped);
}

HostError PosixHost::Resolve(std::string_view name, NameLookups& lookups, std::string* path) const {
  std::string mapped;
  if (HostError e = Map(name, lookups, &mapped); e != HostError::kNone) return e;
  *path = Resolved(mapped, lookups);
  return HostError::kNone;
}

HostError PosixHost::Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                          int* fd) {
  NameLookups lookups;
  std::string mapped;
  if (HostError e = Map(name, lookups, &mapped); e != HostError::kNone) return e;
  // Non-blocking, so a FIFO without a writer or a terminal cannot hold the
  // run in its open or its reads.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (links == HostLinks::kRefuse) flags |= O_NOFOLLOW;
  flags |= access == HostAccess::kRead    ? O_RDONLY
           : access == HostAccess::kWrite ? O_WRONLY
                                          : O_RDWR;
  // The name as written is opened first: when it opens, every component is
  // there as written, which is what the walk would have found. Only a name
  // that does not open is looked up, and opened again where the lookup found
  // it in another letter case.
  const std::string given = HostSpelling(mapped);
  std::string path = Walk(given, nullptr);
  Descriptor f(open(path.c_str(), flags));
  if (!f) {
    const int error = errno;
    std::string resolved = Walk(given, &lookups);
    if (resolved == path) return FromErrno(error, path, &lookups);
    path = std::move(resolved);
    f = Descriptor(open(path.c_str(), flags));
    if (!f) return LastError(path);
  }
  struct stat st;
  if (fstat(f.get(), &st) != 0) return LastError(path);
  // A directory is no file, and a read-only file refuses writers even root.
  if (S_ISDIR(st.st_mode) || (access != HostAccess::kRead && (st.st_mode & S_IWUSR) == 0)) {
    return HostError::kAccessDenied;
  }
  if (S_ISREG(st.st_mode) && fcntl(f.get(), F_SETFL, 0) != 0) return LastError(path);
  HostError error = TakeLock(f.get(), lock);
  if (error != HostError::kNone) return error;
  *fd = f.Release();
  return HostError::kNone;
}

HostError PosixHost::Create(std::string_view name, HostLinks links, HostEntry entry, int* fd) {
  std::string path;
  NameLookups lookups;  // asked nothing once the create begins
  if (HostError e = Resolve(name, lookups, &path); e != HostError::kNone) return e;
  struct stat st;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool existed = lookups.Stat(path, &st) == 0;
  if (links == HostLinks::kRefuse) {
    // Whatever stands under the name (a planted link, a hard link, a FIFO)
    // goes; the file is new and only this run's.
    if (lookups.Lstat(path, &st) == 0) {
      if (S_ISDIR(st.st_mode)) return HostError::kAccessDenied;
      if (unlink(path.c_str()) != 0) return LastError(path);
    }
    existed = false;
    flags |= O_EXCL | O_NOFOLLOW;
  } else {
    flags |= O_TRUNC;
  }
  Descriptor f(open(path.c_str(), flags, 0666));
  if (!f) return LastError(path);
  if (fstat(f.get(), &st) == 0 && S_ISREG(st.st_mode) && fcntl(f.get(), F_SETFL, 0) != 0) {
    return LastError(path);
  }
  if (!existed && entry == HostEntry::kDurable) SyncDirectory(ParentOf(path));
  *fd = f.Release();
  return HostError::kNone;
}

HostError PosixHost::Close(int fd) { return close(fd) == 0 ? HostError::kNone : LastError(); }

HostError PosixHost::ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    ssize_t n = pread(fd, data + *got, size - *got, offset + static_cast<int64_t>(*got));
    if (n < 0 && errno == ESPIPE) n = read(fd, data + *got, size - *got);  // a FIFO or device
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;  // nothing to read now from a FIFO: its end
      return LastError();
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return HostError::kNone;
}

HostError PosixHost::WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) {
  *put = 0;
  while (*put < size) {
    ssize_t n = pwrite(fd, data + *put, size - *put, offset + static_cast<int64_t>(*put));
    if (n < 0 && errno == ESPIPE) n = write(fd, data + *put, size - *put);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Only a device output is written not to block: waited on while it
      // takes more within the bound, else its write fails as DOS's would.
      if (errno == EAGAIN) {
        struct pollfd ready = {fd, POLLOUT, 0};
        const int waited = poll(&ready, 1, static_cast<int>(device_wait_.count()));
        if (waited > 0 || (waited < 0 && errno == EINTR)) continue;
        return HostError::kIo;
      }
      return LastError();
    }
    if (n == 0) return HostError::kNoSpace;
    *put += static_cast<size_t>(n);
  }
  return HostError::kNone;
}

HostError PosixHost::Size(int fd, int64_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return LastError();
  *size = st.st_size;
  return HostError::kNone;
}

HostError PosixHost::Sync(int fd) { return fsync(fd) == 0 ? HostError::kNone : LastError(); }

HostError PosixHost::Truncate(int fd, int64_t size) {
  return ftruncate(fd, size) == 0 ? HostError::kNone : LastError();
}

PosixHost::~PosixHost() {
  if (closing_.joinable()) closing_.join();
  // Removed while still locked, so the next run cannot lock a file that is
  // about to go.
  if (board_lock_) unlink(kBoardLockFile);
}

void PosixHost::CloseAside(Descriptor fd) {
  if (closing_.joinable()) closing_.join();
  try {
    closing_ = std::thread([held = std::move(fd)]() mutable { held = Descriptor(); });
  } catch (const std::system_error&) {
    // No thread to be had: the descriptor is closed here, as it would be anyway.
  }
}

HostError PosixHost::WriteStandard(HostStream stream, std::string_view bytes) {
  const int fd = stream == HostStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A descriptor another program left non-blocking: wait until it takes more.
      struct pollfd ready = {fd, POLLOUT, 0};
      (void)!poll(&ready, 1, -1);
      continue;
    }
    if (n < 0) return LastError();
    if (n == 0) return HostError::kNoSpace;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return HostError::kNone;
}

namespace {

HostError TakeWholeLock(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return HostError::kSharing;
    if (errno != EINTR) return LastError();
  }
  return HostError::kNone;
}

// Opens the board's lock file, made when missing. For writing where the run
// may (an exclusive lock over NFS needs it), else for reading, which a lock
// on a local disk needs no more than: a member of the board's group takes
// its turn through a file another member's umask made 0644, and a file a
// killed run left is taken by whoever may read it.
Descriptor OpenBoardLockFile() {
  constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  Descriptor file(open(kBoardLockFile, O_RDWR | O_CREAT | kFlags, 0666));
  if (file || errno != EACCES) return file;
  Descriptor readable(open(kBoardLockFile, O_RDONLY | kFlags));
  // Missing, it could not be made: the run may not write the directory.
  if (!readable) errno = EACCES;
  return readable;
}

// A lock file this run may not have (not its to make or read, a link, a
// read-only disk), as against a failure of the system.
bool NotOursToUse(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ELOOP;
}

}  // namespace

HostError PosixHost::LockBoard() {
  if (board_lock_ || board_folder_lock_) return HostError::kNone;
  // The directory is locked where it can be opened, and the lock file
  // besides wherever the run can have it: the directory alone would do only
  // for those who may list it, and in one that some may list and others only
  // enter (0730), the one would lock the directory and the other the file,
  // and both append to the history at once. So a run that may write the
  // directory always holds the file, and one that may only list it still
  // meets, at the directory, every run that may. The directory comes first:
  // a run that finds it held makes no file.
  Descriptor folder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) {
    if (HostError e = TakeWholeLock(folder.get()); e != HostError::kNone) return e;
  } else if (errno != EACCES) {
    return LastError();
  }
  // A file its holder removed between this open and this lock is no longer
  // the lock: the open is made again. It is made as the board's own files
  // are (0666 under the umask), so the members of a board's group share it.
  for (int tries = 0; tries < 64; ++tries) {
    Descriptor file = OpenBoardLockFile();
    struct stat held, named;
    if (file && fstat(file.get(), &held) != 0) return LastError();
    const bool usable = file && S_ISREG(held.st_mode);
    if (!usable && folder && (file || NotOursToUse(errno))) {
      board_folder_lock_ = std::move(folder);
      return HostError::kNone;
    }
    if (!file) return LastError(kBoardLockFile);
    if (!usable) return HostError::kAccessDenied;
    if (HostError e = TakeWholeLock(file.get()); e != HostError::kNone) return e;
    if (lstat(kBoardLockFile, &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      board_lock_ = std::move(file);
      board_folder_lock_ = std::move(folder);
      return HostError::kNone;
    }
  }
  return HostError::kSharing;
}

HostError PosixHost::Info(std::string_view name, HostFileInfo* info) {
  std::string path;
  NameLookups lookups;
  if (HostError e = Resolve(name, lookups, &path); e != HostError::kNone) return e;
  struct stat st;
  *info = {};
  if (int e = lookups.Stat(path, &st); e != 0) return FromErrno(e, path, &lookups);
  info->exists = true;
  info->is_directory = S_ISDIR(st.st_mode);
  info->read_only = (st.st_mode & S_IWUSR) == 0;
  info->regular = S_ISREG(st.st_mode);
  return HostError::kNone;
}

HostError PosixHost::Remove(std::string_view name) {
  NameLookups lookups;
  std::string mapped;
  if (HostError e = Map(name, lookups, &mapped); e != HostError::kNone) return e;
  // As Open: the name as written first, looked up only when that fails.
  const std::string given = HostSpelling(mapped);
  const std::string written = Walk(given, nullptr);
  if (unlink(written.c_str()) == 0) return HostError::kNone;
  const int error = errno;
  const std::string path = Walk(given, &lookups);
  if (path == written) return FromErrno(error, path, &lookups);
  return unlink(path.c_str()) == 0 ? HostError::kNone : LastError(path);
}

struct PosixHost::Side {
  std::string path;  // resolved, and its links followed
  bool exists = false;
  struct stat st = {};
};

HostError PosixHost::LookAt(std::string_view name, NameLookups& lookups, Side* side) const {
  std::string path;
  if (HostError e = Resolve(name, lookups, &path); e != HostError::kNone) return e;
  Result<std::string> followed = FollowLinksByName(std::move(path), lookups);
  if (!followed.ok()) return followed.status().cause();
  side->path = std::move(followed).value();
  side->exists = lookups.Stat(side->path, &side->st) == 0;
  return HostError::kNone;
}

bool PosixHost::OneOf(const struct stat& st, const std::vector<std::string>& others,
                      NameLookups& lookups) const {
  for (const std::string& other : others) {
    Side side;
    if (LookAt(other, lookups, &side) == HostError::kNone && side.exists &&
        side.st.st_dev == st.st_dev && side.st.st_ino == st.st_ino) {
      return true;
    }
  }
  return false;
}

HostError PosixHost::SameFile(std::string_view a, std::string_view b, bool* same) {
  *same = false;
  NameLookups lookups;
  Side first, second;
  if (HostError e = LookAt(a, lookups, &first); e != HostError::kNone) return e;
  if (HostError e = LookAt(b, lookups, &second); e != HostError::kNone) return e;
  *same = SameSides(first, second, lookups);
  return HostError::kNone;
}

bool PosixHost::SameAsAny(std::string_view name, const std::vector<std::string>& others) {
  if (others.empty()) return false;
  NameLookups lookups;
  Side first;
  if (LookAt(name, lookups, &first) != HostError::kNone) return false;
  for (const std::string& other : others) {
    Side second;
    if (LookAt(other, lookups, &second) == HostError::kNone && SameSides(first, second, lookups)) {
      return true;
    }
  }
  return false;
}

bool PosixHost::SameSides(const Side& a, const Side& b, NameLookups& lookups) {
  if (a.exists && b.exists) return a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino;
  if (a.exists != b.exists) return false;
  // Neither is there yet: the one created first would be found by the other
  // name when both lie in one directory and differ in letter case only.
  struct stat da, db;
  if (lookups.Stat(ParentOf(a.path), &da) != 0 || lookups.Stat(ParentOf(b.path), &db) != 0) {
    return false;
  }
  return da.st_dev == db.st_dev && da.st_ino == db.st_ino &&
         SameIgnoringAsciiCase(BaseOf(a.path), BaseOf(b.path));
}

void PosixHost::HoldSignals() {
  // A sysop's Ctrl-C or a shutdown takes effect once the file work in hand
  // is whole: a replacement renamed or removed, an append written out.
  if (signal_holds_++ > 0) return;
  sigset_t block;
  sigemptyset(&block);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, s);
  if (sigprocmask(SIG_BLOCK, &block, &saved_signals_) != 0) sigemptyset(&saved_signals_);
}

void PosixHost::ReleaseSignals() {
  if (signal_holds_ == 0 || --signal_holds_ > 0) return;
  sigprocmask(SIG_SETMASK, &saved_signals_, nullptr);
}

namespace {

// Gives the new file the owner, group and extended attributes (ACLs among
// them) of the one it replaces (`old`, open on it), as far as this process may.
void KeepOwnerAndAttributes(int fd, int old, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  // The owner change may clear set-id bits: the mode goes on after it.
  (void)!fchmod(fd, st.st_mode & 07777);
  ssize_t size = flistxattr(old, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = flistxattr(old, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(size); at += strlen(names.data() + at) + 1) {
    const char* attribute = names.data() + at;
    ssize_t length = fgetxattr(old, attribute, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    length = fgetxattr(old, attribute, value.data(), value.size());
    if (length < 0) continue;
    (void)!fsetxattr(fd, attribute, value.data(), static_cast<size_t>(length), 0);
  }
}

// Another process holding any lock on the bulletin (a DOS emulator maps a
// sharing mode to such record locks) is reading or writing it.
bool LockedElsewhere(int old) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return fcntl(old, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Makes a temporary of a name a sweep knows (".quorvelt-" and six letters)
// in the folder `folder` is open on, for this process alone, and locks it;
// its name in `name`. The lock marks it in use: one whose run was killed has
// none and is erased by the next replacement in the folder, so it is taken
// before anything else is done, and a temporary another run's sweep locked
// first (to erase it) is left to it for another name.
Descriptor MakeTemporary(int folder, std::string* name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The name need not be hard to guess: it is made exclusively, and one
  // taken meanwhile is tried again under another.
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t bits = (static_cast<uint64_t>(now.tv_sec) << 30 ^ static_cast<uint64_t>(now.tv_nsec) ^
                   static_cast<uint64_t>(getpid()) << 40 ^ reinterpret_cast<uintptr_t>(&now)) *
                  0x9E3779B97F4A7C15u;
  for (int tries = 0; tries < 64;
       ++tries, bits = bits * 6364136223846793005u + 1442695040888963407u) {
    *name = ".quorvelt-";
    uint64_t letters = bits >> 16;
    for (int letter = 0; letter < 6; ++letter, letters /= 62) *name += kLetters[letters % 62];
    Descriptor fd(openat(folder, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd && errno == EEXIST) continue;
    if (!fd) return fd;
    const HostError locked = TakeLock(fd.get(), HostLock::kExclusive);
    if (locked == HostError::kNone) return fd;
    if (locked == HostError::kSharing) continue;
    const int error = errno;
    unlinkat(folder, name->c_str(), 0);
    errno = error;
    return Descriptor();
  }
  errno = EEXIST;
  return Descriptor();
}

// What a replacement works on: the folder its target is in, opened as its
// way was walked, and the target's name there.
struct ReplacedIn {
  Descriptor folder;
  bool readable = false;  // the folder was opened to be read: it is synced
  std::string name;
  std::string walked;  // the target's path as walked, for a failure's words
  Descriptor old;      // the file replaced, opened as it was checked; none when there is none
  int64_t old_size = 0;
};

// A replacement on this host: a locked temporary beside the target (or the
// target itself, for a device), with the termination signals held.
class PosixReplacement final : public HostReplacement {
 public:
  PosixReplacement(PosixHost& host, Descriptor fd, std::string temp, ReplacedIn target, mode_t mode)
      : host_(host),
        fd_(std::move(fd)),
        temp_(std::move(temp)),
        target_(std::move(target)),
        mode_(mode) {}
  ~PosixReplacement() override {
    if (!committed_ && !temp_.empty()) {
      fd_ = Descriptor();
      unlinkat(target_.folder.get(), temp_.c_str(), 0);
    }
    host_.ReleaseSignals();
  }
  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;

  HostError CopyFrom(int from) override;
  HostError Write(std::string_view bytes) override {
    size_t put = 0;
    HostError error = host_.WriteAt(fd_.get(), written_, bytes.data(), bytes.size(), &put);
    written_ += static_cast<int64_t>(put);
    return error;
  }
  HostError Commit(int from) override;

 private:
  bool stream() const { return temp_.empty(); }

  PosixHost& host_;
  Descriptor fd_;
  std::string temp_;  // its name in the target's folder; empty for a device written as a stream
  ReplacedIn target_;
  mode_t mode_;  // the mode the file is to have
  int64_t written_ = 0;
  bool committed_ = false;
};

HostError PosixReplacement::CopyFrom(int from) {
  // In pieces: once a whole piece is in, the disk is given the file's pages
  // a piece behind the copy (only where there is more than a piece to copy,
  // and never for a device, which has no pages).
  constexpr size_t kPiece = 1 << 20;
  std::optional<WriteBehind> behind;
  auto filled = [&](off_t end, size_t piece) {
    if (piece < kPiece || stream()) return;
    if (!behind) {
      behind.emplace([fd = fd_.get()](off_t from, off_t to) {
        (void)!sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
      });
    }
    behind->Filled(end);
  };
  off_t in = 0, out = 0;
  for (;;) {
    ssize_t n = copy_file_range(from, &in, fd_.get(), &out, kPiece, 0);
    if (n == 0) return HostError::kNone;
    if (n > 0) {
      filled(out, static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return LastError();
  }
  // Where the kernel cannot copy between these files, copy through memory.
  std::vector<char> block(kPiece);
  for (;;) {
    size_t got = 0;
    HostError error = host_.ReadAt(from, in, block.data(), block.size(), &got);
    if (error != HostError::kNone) return error;
    if (got == 0) return HostError::kNone;
    size_t put = 0;
    error = host_.WriteAt(fd_.get(), out, block.data(), got, &put);
    if (error != HostError::kNone) return error;
    in += static_cast<off_t>(got);
    out += static_cast<off_t>(got);
    filled(out, got);
  }
}

HostError PosixReplacement::Commit(int from) {
  if (stream()) {
    committed_ = true;
    return close(fd_.Release()) == 0 ? HostError::kNone : LastError();
  }
  // A write by a process that may not keep them clears the set-id bits: the
  // mode goes on again once the last byte is written.
  (void)!fchmod(fd_.get(), mode_);
  struct stat st;
  if (from >= 0 && fstat(from, &st) == 0) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)!futimens(fd_.get(), times);  // the bulletin keeps the work file's time where it can
  }
  if (fsync(fd_.get()) != 0) return LastError();
  if (close(fd_.Release()) != 0) return LastError();
  const int folder = target_.folder.get();
  if (renameat(folder, temp_.c_str(), folder, target_.name.c_str()) != 0) {
    return LastError(target_.walked);
  }
  committed_ = true;
  // Held across the rename, a large old file is freed where the host lets
  // it go, beside the erasure of the work file, not inside the rename; a
  // small one costs less than a thread's start.
  constexpr int64_t kFreedAsideFrom = 16 << 20;
  if (target_.old && target_.old_size >= kFreedAsideFrom) host_.CloseAside(std::move(target_.old));
  target_.old = Descriptor();
  // The folder's entries made durable; where that cannot be done, they reach
  // the disk with the next write-back all the same.
  if (target_.readable) (void)!fsync(folder);
  return HostError::kNone;
}

}  // namespace

void PosixHost::WatchWays(WayWatch watch) { way_watch_ = std::move(watch); }

Result<std::unique_ptr<HostReplacement>> PosixHost::BeginReplace(std::string_view name) {
  return BeginReplaceApartFrom(name, {});
}

Result<std::unique_ptr<HostReplacement>> PosixHost::BeginReplaceApartFrom(
    std::string_view name, const std::vector<std::string>& others) {
  auto fail = [](HostError e) { return HostFailure(e); };
  std::string path;
  // Asked only for hints until the replacement begins to make its temporary.
  NameLookups lookups;
  if (HostError e = Resolve(name, lookups, &path); e != HostError::kNone) return fail(e);
  // What a symbolic link names is replaced, not the link; a dangling one
  // gets its target created.
  OutputWay way(path, &lookups, &way_watch_);
  if (HostError e = way.Walk(); e != HostError::kNone) return fail(e);
  // The target is opened as itself where it is there: what it is, who owns
  // it and whether another process locks it are asked of what was opened,
  // which is what is replaced. A name that became a link meanwhile is walked
  // on by the rules; one that became anything else is judged as that.
  constexpr int kLeaf = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  constexpr int kMostLooks = 8;
  Descriptor old;
  struct stat st = {};
  bool device = false;
  for (int looks = 0;; ++looks) {
    if (looks == kMostLooks) return fail(HostError::kAccessDenied);
    const int looked = way.looked();
    const struct stat& seen = way.seen();
    if (looked != 0 && looked != ENOENT) return fail(FromErrno(looked, way.Walked(), &lookups));
    // Only a regular file is ever replaced: never a FIFO, socket, block
    // device or directory. A device takes the bulletin as a stream, as a
    // copy to a DOS device does.
    device = looked == 0 && S_ISCHR(seen.st_mode);
    if (looked == 0 && !device && !S_ISREG(seen.st_mode)) return fail(HostError::kAccessDenied);
    old = Descriptor(
        openat(way.folder(), way.name().c_str(), (device ? O_WRONLY : O_RDONLY) | kLeaf));
    // A file the run may not read is replaced as its folder allows (as a
    // rename over it would be): opened to be written where it may be, so
    // another process's lock is still seen, else only as itself, which
    // shows what it is, though no lock nor attribute of it.
    if (!old && errno == EACCES && !device) {
      old = Descriptor(openat(way.folder(), way.name().c_str(), O_WRONLY | kLeaf));
      if (!old && errno == EACCES) {
        old = Descriptor(openat(way.folder(), way.name().c_str(), O_PATH | kLeaf));
      }
    }
    if (!old && errno == ENOENT) break;
    if (!old && errno == ELOOP) {
      if (HostError e = way.FollowName(); e != HostError::kNone) return fail(e);
      continue;
    }
    if (!old) return fail(LastError(way.Walked()));
    if (fstat(old.get(), &st) != 0) return fail(LastError(way.Walked()));
    if (device ? S_ISCHR(st.st_mode) : S_ISREG(st.st_mode)) break;
    way.Saw(st);
  }
  if (device) {
    // Left not to block, so a device that takes nothing fails in time (WriteAt).
    HoldSignals();
    ReplacedIn target;
    return std::make_unique<PosixReplacement>(*this, std::move(old), std::string(),
                                              std::move(target), 0);
  }
  const bool exists = static_cast<bool>(old);
  // Reached through no link, a file of one name is the output's name
  // itself, which the caller's own check has looked at: only a link or
  // another name can have made it one of the caller's files meanwhile.
  if (exists && (way.linked() || st.st_nlink > 1) && OneOf(st, others, lookups)) {
    return fail(HostError::kAccessDenied);
  }
  if (exists && LockedElsewhere(old.get())) return fail(HostError::kSharing);
  HoldSignals();
  ReplacedIn target;
  target.readable = way.Readable();
  target.name = way.name();
  target.walked = way.Walked();
  target.folder = way.TakeFolder();
  if (!target.folder) target.folder = Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (target.readable) RemoveStaleTemporaries(target.folder.get());
  std::string temp;
  Descriptor fd = target.folder ? MakeTemporary(target.folder.get(), &temp) : Descriptor();
  if (!fd) {
    HostError e = LastError(target.walked);
    ReleaseSignals();
    return fail(e);
  }
  // From here the replacement owns the temporary: a failure removes it.
  const int temp_fd = fd.get();
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  } else {
    KeepOwnerAndAttributes(temp_fd, old.get(), st);
    target.old_size = static_cast<int64_t>(st.st_size);
  }
  target.old = std::move(old);
  auto replacement =
      std::make_unique<PosixReplacement>(*this, std::move(fd), temp, std::move(target), mode);
  if (!exists) (void)!fchmod(temp_fd, mode);
  return replacement;
}

namespace {

// The errno a host failure stands for, where one does.
int ErrnoOf(HostError error) {
  switch (error) {
    case HostError::kNotFound:
    case HostError::kPathNotFound:
      return ENOENT;
    case HostError::kTooManyOpen:
      return EMFILE;
    case HostError::kAccessDenied:
      return EACCES;
    case HostError::kBadHandle:
      return EBADF;
    case HostError::kCrossDevice:
      return EXDEV;
    case HostError::kNameTooLong:
      return ENAMETOOLONG;
    case HostError::kNoSpace:
      return ENOSPC;
    case HostError::kReadOnlyFs:
      return EROFS;
    case HostError::kIo:
      return EIO;
    case HostError::kNoDevice:
      return ENXIO;
    default:
      return 0;
  }
}

// `path` made absolute through its deepest folder that exists.
std::string Absolute(const std::string& path) {
  std::string head = path.empty() ? "." : path, tail;
  for (;;) {
    if (char* real = realpath(head.c_str(), nullptr)) {
      std::string out(real);
      free(real);
      return tail.empty() ? out : JoinPath(out, tail);
    }
    size_t slash = head.find_last_of('/');
    if (slash == std::string::npos) {
      // A current folder that cannot be told (removed under the run) has no
      // absolute name to give: the name stays as it was given.
      if (head == ".") return path;
      tail = tail.empty() ? head : JoinPath(head, tail);
      head = ".";
      continue;
    }
    if (slash == 0) return path;
    tail = tail.empty() ? head.substr(slash + 1) : JoinPath(head.substr(slash + 1), tail);
    head = head.substr(0, slash);
  }
}

}  // namespace

HostExplanation PosixHost::Explain(std::string_view name, HostError error) {
  HostExplanation out;
  std::string path;
  NameLookups lookups;
  if (HostError e = Resolve(name, lookups, &path); e != HostError::kNone) {
    out.path = std::string(name);
    out.reason = UnmappedReason(name, e);
    return out;
  }
  out.path = Absolute(path);
  if (error == HostError::kSharing) {
    out.reason = "another process holds a lock on it";
    return out;
  }
  if (error == HostError::kLockViolation) {
    out.reason = "another process has locked a part of it";
    return out;
  }
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  // errno is the stat's only where the stat failed.
  const int stat_error = exists ? 0 : errno;
  if (error == HostError::kNotFound || error == HostError::kPathNotFound) {
    out.reason = strerror(exists ? ENOENT : stat_error);
    // A link whose target is not there: the sysop sees the link's name in
    // the folder, so the line names both and looks along the target's way.
    std::string where = out.path;
    if (!exists && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (Result<std::string> target = FollowLinks(path); target.ok()) {
        where = Absolute(*target);
        out.path += " -> " + where;
      }
    }
    // The first folder on the way that is not there, or is no folder.
    std::string folder = ParentOf(where);
    std::string missing;
    while (folder != "/" && stat(folder.c_str(), &st) != 0) {
      missing = folder;
      folder = ParentOf(folder);
    }
    if (!missing.empty()) out.reason += " (no folder " + missing + ")";
    if (stat_error == ENOTDIR) out.reason = strerror(ENOTDIR);
    return out;
  }
  if (error == HostError::kAccessDenied) {
    OutputWay again(path, nullptr, nullptr);
    const std::string& refused = again.refused();
    if (again.Walk() == HostError::kAccessDenied && !refused.empty()) {
      // The link is named (the output's own or a folder's on its way), not
      // where it leads.
      out.path = JoinPath(Absolute(ParentOf(refused)), BaseOf(refused));
      out.reason = "a link another user made in a shared sticky folder is not followed";
    } else if (exists && S_ISDIR(st.st_mode)) {
      out.reason = strerror(EISDIR);
    } else if (exists && (st.st_mode & S_IWUSR) == 0) {
      out.reason = "the file is read-only";
    } else if (access(ParentOf(path).c_str(), W_OK) != 0) {
      out.reason =
          std::string(strerror(errno)) + " (the folder " + ParentOf(out.path) + " is not writable)";
    } else {
      out.reason = strerror(EACCES);
    }
    return out;
  }
  if (int e = ErrnoOf(error); e != 0) out.reason = strerror(e);
  return out;
}

void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // A path descriptor of the root: it opens whatever the run may read, and
    // neither reads nor writes.
    const int held = open("/", O_PATH | O_DIRECTORY);
    if (held >= 0 && held != fd) {
      (void)dup2(held, fd);
      close(held);
    }
  }
}

void TakeBrokenPipeAsFailure() { signal(SIGPIPE, SIG_IGN); }

int EndAsBrokenPipe(int status) {
  if (status != kStatusBrokenPipe) return status;
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
  raise(SIGPIPE);
  return status;
}

}  // namespace quorvelt
