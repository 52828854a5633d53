/*
 * Carries out file work on a POSIX system for names given in DOS form and reports failures as
 * HostError values rather than errno. Methods that take a name pass it through ResolveDosName
 * first; reads and writes use explicit offsets, so no shared file position matters. A replacement
 * runs in order: BeginReplace blocks signals and makes a temporary file beside the target, the
 * caller fills it, then CommitReplace renames it into place or AbortReplace removes it. The signal
 * mask saved at the start is given back at the end, so one replacement must end before the next
 * begins.
 */
#include "support/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quorvelt {

namespace {

// Folds only ASCII a to z, so bytes above 127 must match exactly and the locale has no influence.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "gen/blt" gives "gen", "blt" gives "." and "/blt" gives "/", so the result can be opened as a
// directory even when the path has no directory part.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A missing file and a missing directory both give ENOENT; DOS tells them apart.
HostError MissingError(const std::string& path) {
  struct stat st;
  std::string parent = ParentOf(path);
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return HostError::kNotFound;
  return HostError::kPathNotFound;
}

// The path matters only for ENOENT, where MissingError looks at the parent directory to choose
// between a missing file and a missing path.
HostError FromErrno(int error, const std::string& path) {
  switch (error) {
    case 0:
      return HostError::kNone;
    case ENOENT:
      return MissingError(path);
    case ENOTDIR:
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
    default:
      return HostError::kOther;
  }
}

// Reads errno, so it must run before any cleanup call that could change it; callers that still
// have to close something keep the result first.
HostError LastError(const std::string& path = {}) { return FromErrno(errno, path); }

// A new or renamed entry survives a power loss only once its directory is flushed too. This is
// best effort: a directory that cannot be opened or flushed is not reported.
void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Takes the lock without waiting; a conflicting one gives kSharing. A shared lock needs a
// descriptor open for reading and an exclusive one a descriptor open for writing, or fcntl fails
// with EBADF.
HostError TakeLock(int fd, HostLock lock) {
  if (lock == HostLock::kNone) return HostError::kNone;
  // Zeroed fields matter: start 0 with length 0 covers the whole file however it grows, and open
  // file description locks require l_pid to be 0.
  struct flock fl = {};
  fl.l_type = lock == HostLock::kShared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return HostError::kNone;
  if (errno == EAGAIN || errno == EACCES) return HostError::kSharing;
  return LastError();
}

void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    // The prefix has 10 characters and mkostemp fills in 6 more, hence 16; other names are left
    // alone.
    if (name.rfind(".quorvelt-", 0) != 0 || name.size() != 16) continue;
    std::string path = dir + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // Getting the lock shows that no running replacement holds the file, so it is a leftover. If
    // the lock is refused, the file stays.
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

}  // namespace

// Works through the name one component at a time, building the host path in `resolved`. With
// "gen/blt1" on disk, "GEN\BLT1" first finds "gen", then searches that directory and finds "blt1".
// A doubled slash yields an empty component and is dropped, while a trailing slash is kept.
std::string ResolveDosName(std::string_view name) {
  // The name may come from a fixed, NUL-padded field; without a NUL, find gives npos and the whole
  // name is taken.
  std::string given(name.substr(0, name.find('\0')));
  for (char& c : given) {
    if (c == '\\') c = '/';
  }
  std::string resolved;
  size_t pos = 0;
  if (!given.empty() && given[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  // Goes false at the first component with no match. Nothing below it can exist, so the rest is
  // appended as given without searching.
  bool matching = true;
  while (pos <= given.size()) {
    size_t end = given.find('/', pos);
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(pos, end - pos);
    bool last = end == given.size();
    if (!component.empty()) {
      std::string dir = resolved.empty() ? "." : resolved;
      std::string candidate = resolved.empty() || resolved.back() == '/'
                                  ? resolved + component
                                  : resolved + "/" + component;
      struct stat st;
      // lstat rather than stat, so a symbolic link that points nowhere still counts as an exact
      // match.
      if (matching && component != "." && component != ".." && lstat(candidate.c_str(), &st) != 0) {
        std::string found;
        if (DIR* d = opendir(dir.c_str())) {
          while (dirent* entry = readdir(d)) {
            if (SameIgnoringCase(entry->d_name, component)) {
              found = entry->d_name;
              // If several entries differ only in case, the first one readdir returns wins, and
              // that order is not defined.
              break;
            }
          }
          closedir(d);
        }
        if (found.empty()) {
          matching = false;
        } else {
          candidate = resolved.empty() || resolved.back() == '/' ? resolved + found
                                                                 : resolved + "/" + found;
        }
      }
      resolved = candidate;
    }
    if (!last && !resolved.empty() && resolved.back() != '/') resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

// Sets *fd only on success; on each failure after the open, the descriptor is closed here.
HostError PosixHost::Open(std::string_view name, HostAccess access, HostLock lock, int* fd) {
  std::string path = ResolveDosName(name);
  // O_NOCTTY keeps a terminal device opened by name from becoming the controlling terminal.
  int flags = O_CLOEXEC | O_NOCTTY;
  flags |= access == HostAccess::kRead    ? O_RDONLY
           : access == HostAccess::kWrite ? O_WRONLY
                                          : O_RDWR;
  int f = open(path.c_str(), flags);
  if (f < 0) return LastError(path);
  struct stat st;
  if (fstat(f, &st) != 0) {
    HostError error = LastError(path);
    close(f);
    return error;
  }
  // A directory is no file, and a read-only file refuses writers even root.
  if (S_ISDIR(st.st_mode) || (access != HostAccess::kRead && (st.st_mode & S_IWUSR) == 0)) {
    close(f);
    return HostError::kAccessDenied;
  }
  HostError error = TakeLock(f, lock);
  if (error != HostError::kNone) {
    close(f);
    return error;
  }
  *fd = f;
  return HostError::kNone;
}

HostError PosixHost::Create(std::string_view name, int* fd) {
  std::string path = ResolveDosName(name);
  struct stat st;
  // Must be asked before open, because O_CREAT makes the file. Only a new directory entry needs
  // the directory flushed.
  bool existed = stat(path.c_str(), &st) == 0;
  int f = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (f < 0) return LastError(path);
  if (!existed) SyncDirectory(ParentOf(path));
  *fd = f;
  return HostError::kNone;
}

HostError PosixHost::Close(int fd) { return close(fd) == 0 ? HostError::kNone : LastError(); }

// Repeats pread until the request is filled or the file ends. Reaching the end is no error: asking
// for 77 bytes with 50 left gives kNone and *got = 50, so callers must compare *got with the size
// they wanted.
HostError PosixHost::ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    ssize_t n = pread(fd, data + *got, size - *got, offset + static_cast<int64_t>(*got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return HostError::kNone;
}

// Continues after partial writes; on failure *put tells how many bytes had already gone out.
HostError PosixHost::WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) {
  *put = 0;
  while (*put < size) {
    ssize_t n = pwrite(fd, data + *put, size - *put, offset + static_cast<int64_t>(*put));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    // A write that makes no progress is reported as a full disk; otherwise the loop would never
    // end.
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
  // Closing the descriptor releases the lock taken by LockBoard.
  if (board_lock_ >= 0) close(board_lock_);
}

// Waits until no other process holds the lock on the current directory, then keeps it for the life
// of this object. A second call returns at once. O_CLOEXEC stops a program started later from
// inheriting the lock.
HostError PosixHost::LockBoard() {
  if (board_lock_ >= 0) return HostError::kNone;
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      HostError error = LastError();
      close(fd);
      return error;
    }
  }
  board_lock_ = fd;
  return HostError::kNone;
}

// Clears *info first, so after a failure `exists` is false. A missing file is returned as an error
// as well.
HostError PosixHost::Info(std::string_view name, HostFileInfo* info) {
  std::string path = ResolveDosName(name);
  struct stat st;
  *info = {};
  if (stat(path.c_str(), &st) != 0) return LastError(path);
  info->exists = true;
  info->is_directory = S_ISDIR(st.st_mode);
  info->read_only = (st.st_mode & S_IWUSR) == 0;
  return HostError::kNone;
}

HostError PosixHost::Remove(std::string_view name) {
  std::string path = ResolveDosName(name);
  return unlink(path.c_str()) == 0 ? HostError::kNone : LastError(path);
}

void PosixHost::BlockSignals() {
  // A sysop's Ctrl-C or a shutdown during the replacement takes effect once
  // the temporary file is either renamed into place or removed.
  sigset_t block;
  sigemptyset(&block);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, s);
  // The flag records whether saved_signals_ holds a real mask, so RestoreSignals never installs
  // one that was not saved.
  signals_blocked_ = sigprocmask(SIG_BLOCK, &block, &saved_signals_) == 0;
}

// Signals that arrived while blocked are delivered here. A repeated call does nothing, as the flag
// is already cleared.
void PosixHost::RestoreSignals() {
  if (signals_blocked_) sigprocmask(SIG_SETMASK, &saved_signals_, nullptr);
  signals_blocked_ = false;
}

HostError PosixHost::BeginReplace(std::string_view name, HostReplacement* replacement) {
  std::string target = ResolveDosName(name);
  // Replace what a symbolic link points at, not the link.
  if (char* real = realpath(target.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  struct stat st;
  mode_t mode = 0;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return HostError::kAccessDenied;
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return LastError(target);
  } else {
    // A missing target is fine, since the replacement creates it, but its directory must exist.
    HostError missing = MissingError(target);
    if (missing != HostError::kNotFound) return missing;
    // The umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // new file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The temporary file shares the target's directory, because rename is atomic only within one
  // file system.
  std::string temp = ParentOf(target) + "/.quorvelt-XXXXXX";
  BlockSignals();
  RemoveStaleTemporaries(ParentOf(target));
  // mkostemp overwrites the six X characters in place, so it needs a writable buffer ending in
  // NUL.
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    HostError error = LastError(target);
    RestoreSignals();
    return error;
  }
  // mkostemp creates the file with mode 0600; this gives it the target's permissions, unaffected
  // by the umask.
  fchmod(fd, mode);
  // The lock marks the temporary file as in use; one whose run was killed
  // has none and is removed by the next replacement in the directory.
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fcntl(fd, F_OFD_SETLK, &fl);
  replacement->fd = fd;
  replacement->temp_path = pattern.data();
  replacement->target_path = target;
  return HostError::kNone;
}

// Copies `from` from its start to its end. On an error the replacement stays open with signals
// blocked, so the caller must still call AbortReplace.
HostError PosixHost::CopyInto(int from, HostReplacement* replacement) {
  off_t in = 0, out = 0;
  for (;;) {
    // The kernel advances `in` and `out` itself, so if a later call is unsupported the loop below
    // carries on from the same place.
    ssize_t n = copy_file_range(from, &in, replacement->fd, &out, 1 << 30, 0);
    if (n == 0) return HostError::kNone;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return LastError();
  }
  // Where the kernel cannot copy between these files, copy through memory.
  std::vector<char> block(1 << 20);
  for (;;) {
    size_t got = 0;
    HostError error = ReadAt(from, in, block.data(), block.size(), &got);
    if (error != HostError::kNone) return error;
    if (got == 0) return HostError::kNone;
    size_t put = 0;
    error = WriteAt(replacement->fd, out, block.data(), got, &put);
    if (error != HostError::kNone) return error;
    in += static_cast<off_t>(got);
    out += static_cast<off_t>(got);
  }
}

// Flushes the data before the rename, so that after a crash the target name does not lead to
// unwritten contents. On failure it calls AbortReplace itself and the old target remains.
HostError PosixHost::CommitReplace(int from, HostReplacement* replacement) {
  struct stat st;
  if (fstat(from, &st) == 0) {
    // Gives the new file the access and modification times of `from`; failing to do so does not
    // stop the commit.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(replacement->fd, times);
  }
  HostError error = HostError::kNone;
  if (fsync(replacement->fd) != 0) error = LastError();
  if (close(replacement->fd) != 0 && error == HostError::kNone) error = LastError();
  // Marks the descriptor as closed, so AbortReplace does not close a number that may since have
  // been reused.
  replacement->fd = -1;
  if (error == HostError::kNone &&
      rename(replacement->temp_path.c_str(), replacement->target_path.c_str()) != 0) {
    error = LastError(replacement->target_path);
  }
  if (error != HostError::kNone) {
    AbortReplace(replacement);
    return error;
  }
  // Makes the rename itself durable; signals are let through only after that.
  SyncDirectory(ParentOf(replacement->target_path));
  RestoreSignals();
  return HostError::kNone;
}

void PosixHost::AbortReplace(HostReplacement* replacement) {
  if (replacement->fd >= 0) close(replacement->fd);
  replacement->fd = -1;
  if (!replacement->temp_path.empty()) unlink(replacement->temp_path.c_str());
  RestoreSignals();
}

}  // namespace quorvelt
