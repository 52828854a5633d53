/*
 * Plays a file system in memory, with entries in a map keyed by normalised name. Most calls
 * normalise the name, note it in a log, ask Injected whether a planned failure is due, and only
 * then touch the map. An open descriptor stands for a name and a lock, so reads and writes look
 * the entry up again by name. A replacement gathers its bytes in a temporary entry and moves them
 * to the target at commit.
 */
#include "dos/testing/fake_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"

namespace quorvelt {

namespace {

// Cuts at the first NUL, as a C string would end, and turns "a\b" into "a/b". Letter case stays,
// so "A" and "a" are separate keys in the map.
std::string Normal(std::string_view name) {
  std::string s(name.substr(0, name.find('\0')));
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// "a/b/c" gives "a/b"; a name without a slash gives an empty string, which Missing takes as a
// folder that needs no entry.
std::string Parent(const std::string& name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

}  // namespace

// An entry already there gets new bytes and a new read-only flag but keeps its other flags. Parent
// folders are not added.
void FakeHost::AddFile(std::string name, std::string bytes, bool read_only) {
  File& f = files[Normal(name)];
  f.bytes = std::move(bytes);
  f.read_only = read_only;
}

void FakeHost::AddDirectory(std::string name) { files[Normal(name)].is_directory = true; }

bool FakeHost::Has(const std::string& name) const { return files.count(Normal(name)) != 0; }

// A missing file reads as empty here; Has tells the two apart.
const std::string& FakeHost::Bytes(const std::string& name) const {
  static const std::string kNone;
  auto it = files.find(Normal(name));
  return it == files.end() ? kNone : it->second.bytes;
}

void FakeHost::FailOn(Op op, std::string name, HostError error, int first, int count) {
  failures_.push_back({op, Normal(name), error, first, count});
}

// A call counts for each matching rule up to the first that fires; later rules do not see it. With
// first 2 and count 2, call 1 passes, calls 2 and 3 fail, and call 4 passes again because 4 < 2 +
// 2 is false.
HostError FakeHost::Injected(Op op, const std::string& name) {
  for (Failure& f : failures_) {
    if (f.op != op || (!f.name.empty() && f.name != name)) continue;
    ++f.seen;
    if (f.seen >= f.first && (f.count == 0 || f.seen < f.first + f.count)) return f.error;
  }
  return HostError::kNone;
}

// Only the immediate parent is looked up: it must be an entry marked as a directory, or the path
// itself counts as missing.
HostError FakeHost::Missing(const std::string& name) const {
  std::string parent = Parent(name);
  if (parent.empty()) return HostError::kNotFound;
  auto it = files.find(parent);
  return it != files.end() && it->second.is_directory ? HostError::kNotFound
                                                      : HostError::kPathNotFound;
}

std::string FakeHost::NameOf(int fd) const {
  auto it = open_.find(fd);
  return it == open_.end() ? std::string() : it->second.name;
}

HostError FakeHost::Open(std::string_view raw, HostAccess access, HostLock lock, HostLinks,
                         int* fd) {
  std::string name = Normal(raw);
  // Logged before the injected failure, so refused attempts show in the log too.
  log.push_back("open " + name);
  if (HostError e = Injected(Op::kOpen, name); e != HostError::kNone) return e;
  auto it = files.find(name);
  if (it == files.end()) return Missing(name);
  if (it->second.is_directory) return HostError::kAccessDenied;
  if (access != HostAccess::kRead && it->second.read_only) return HostError::kAccessDenied;
  // A lock of kNone on either side conflicts with nothing; otherwise one exclusive side is enough.
  auto conflicts = [lock](HostLock other) {
    return lock != HostLock::kNone && other != HostLock::kNone &&
           (lock == HostLock::kExclusive || other == HostLock::kExclusive);
  };
  if (conflicts(it->second.locked_elsewhere)) return HostError::kSharing;
  for (const auto& [other_fd, other] : open_) {
    if (other.name == name && conflicts(other.lock)) return HostError::kSharing;
  }
  *fd = next_fd++;
  open_[*fd] = {name, lock};
  return HostError::kNone;
}

HostError FakeHost::Create(std::string_view raw, HostLinks links, HostEntry entry, int* fd) {
  std::string name = Normal(raw);
  log.push_back("create " + name);
  if (HostError e = Injected(Op::kCreate, name); e != HostError::kNone) return e;
  auto it = files.find(name);
  if (it == files.end()) {
    if (Missing(name) == HostError::kPathNotFound) return HostError::kPathNotFound;
    // Inserting into a map leaves its iterators valid, so `it` still equals end() when `fresh` is
    // worked out below.
    files[name] = {};
  } else if (it->second.is_directory) {
    return HostError::kAccessDenied;
  } else {
    // Only the bytes go; the entry's flags stay.
    it->second.bytes.clear();
  }
  // A file refusing links is always a new one: what stood there is gone.
  const bool fresh = it == files.end() || links == HostLinks::kRefuse;
  if (fresh && entry == HostEntry::kDurable) log.push_back("sync entry " + name);
  *fd = next_fd++;
  open_[*fd] = {name, HostLock::kNone};
  return HostError::kNone;
}

HostError FakeHost::Close(int fd) {
  std::string name = NameOf(fd);
  if (name.empty()) return HostError::kBadHandle;
  log.push_back("close " + name);
  // The descriptor is gone before an injected failure is returned, so a failed close still frees
  // its lock and lowers OpenCount.
  open_.erase(fd);
  return Injected(Op::kClose, name);
}

HostError FakeHost::ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) {
  // Guards the transfer log, the failure counts and the map among concurrent reads and writes.
  // Other methods do not take this mutex, so they must not run alongside them.
  std::lock_guard<std::mutex> hold(io_.mutex);
  *got = 0;
  std::string name = NameOf(fd);
  if (name.empty()) return HostError::kBadHandle;
  transfers.push_back("read " + name + " " + std::to_string(offset) + " " + std::to_string(size));
  if (HostError e = Injected(Op::kRead, name); e != HostError::kNone) return e;
  const std::string& bytes = files[name].bytes;
  // Reading at or past the end succeeds with 0 bytes. In a 10-byte file, 4 bytes asked for at
  // offset 8 give 2.
  if (offset < static_cast<int64_t>(bytes.size())) {
    *got = std::min(size, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(data, bytes.data() + offset, *got);
  }
  return HostError::kNone;
}

HostError FakeHost::WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) {
  std::lock_guard<std::mutex> hold(io_.mutex);
  *put = 0;
  std::string name = NameOf(fd);
  if (name.empty()) return HostError::kBadHandle;
  // Noted before any injected failure, so these entries stay in step with the "write" lines in
  // transfers.
  writes_held.push_back(signal_holds > 0);
  transfers.push_back("write " + name + " " + std::to_string(offset) + " " + std::to_string(size));
  if (HostError e = Injected(Op::kWrite, name); e != HostError::kNone) return e;
  std::string& bytes = files[name].bytes;
  // With a limit of 4, a 10-byte write stores 4 and still succeeds; the caller must read *put and
  // go on from there.
  size_t n = std::min(size, write_limit);
  if (static_cast<size_t>(offset) + n > size_limit) {
    std::fprintf(stderr, "FakeHost: %s would pass %zu bytes: a run that never ends\n", name.c_str(),
                 size_limit);
    std::abort();
  }
  // Grows the file but never shrinks it, filling a gap with zeros: 2 bytes written at offset 5 of
  // a 3-byte file make it 7 long.
  if (bytes.size() < static_cast<size_t>(offset) + n) bytes.resize(static_cast<size_t>(offset) + n);
  std::memcpy(bytes.data() + offset, data, n);
  *put = n;
  return HostError::kNone;
}

HostError FakeHost::Size(int fd, int64_t* size) {
  std::string name = NameOf(fd);
  if (name.empty()) return HostError::kBadHandle;
  // On failure *size keeps its old value, unlike the counts of ReadAt and WriteAt, which are
  // zeroed first.
  if (HostError e = Injected(Op::kSize, name); e != HostError::kNone) return e;
  *size = static_cast<int64_t>(files[name].bytes.size()) + size_beyond;
  return HostError::kNone;
}

HostError FakeHost::Sync(int fd) {
  std::string name = NameOf(fd);
  // Written bytes are in the map already, so a sync only leaves its place in the log, where a test
  // can check the order.
  log.push_back("sync " + name);
  return Injected(Op::kSync, name);
}

HostError FakeHost::Truncate(int fd, int64_t size) {
  std::string name = NameOf(fd);
  if (name.empty()) return HostError::kBadHandle;
  // A size beyond the present end lengthens the file with zeros.
  files[name].bytes.resize(static_cast<size_t>(size));
  return HostError::kNone;
}

HostError FakeHost::Info(std::string_view raw, HostFileInfo* info) {
  std::string name = Normal(raw);
  *info = {};
  if (HostError e = Injected(Op::kInfo, name); e != HostError::kNone) return e;
  auto it = files.find(name);
  if (it == files.end()) return Missing(name);
  info->exists = true;
  info->is_directory = it->second.is_directory;
  info->read_only = it->second.read_only;
  info->regular = !it->second.is_directory && !it->second.is_special;
  return HostError::kNone;
}

HostError FakeHost::WriteStandard(HostStream stream, std::string_view bytes) {
  const bool output = stream == HostStream::kOutput;
  // Asked before appending, so a failed write leaves nothing in the captured text.
  if (HostError e = Injected(Op::kStandard, output ? "stdout" : "stderr"); e != HostError::kNone) {
    return e;
  }
  (output ? standard_output : standard_error).append(bytes);
  return HostError::kNone;
}

HostError FakeHost::Remove(std::string_view raw) {
  std::string name = Normal(raw);
  log.push_back("remove " + name);
  if (HostError e = Injected(Op::kRemove, name); e != HostError::kNone) return e;
  auto it = files.find(name);
  if (it == files.end()) return Missing(name);
  if (it->second.is_directory || it->second.read_only) return HostError::kAccessDenied;
  files.erase(it);
  return HostError::kNone;
}

Result<std::unique_ptr<HostReplacement>> FakeHost::BeginReplaceApartFrom(
    std::string_view name, const std::vector<std::string>& others) {
  for (const std::string& other : others) {
    bool same = false;
    // A target not there yet cannot be one of the others. A refusal comes before BeginReplace, so
    // it makes no temporary entry and no "replace" line.
    if (Has(std::string(name)) && SameFile(name, other, &same) == HostError::kNone && same) {
      return HostFailure(HostError::kAccessDenied);
    }
  }
  return BeginReplace(name);
}

HostError FakeHost::SameFile(std::string_view a, std::string_view b, bool* same) {
  auto upper = [](const std::string& s) { return UpperCasedAscii(s); };
  std::string x = upper(Normal(a)), y = upper(Normal(b));
  *same = x == y;
  // Each pair is matched directly, in either order, and not chained: a tied to b and b to c does
  // not make a and c one file.
  for (const auto& [first, second] : aliases) {
    std::string f = upper(Normal(first)), s = upper(Normal(second));
    if ((f == x && s == y) || (f == y && s == x)) *same = true;
  }
  return HostError::kNone;
}

namespace {

// A replacement of the fake: a temporary entry beside the target.
class FakeReplacement final : public HostReplacement {
 public:
  FakeReplacement(FakeHost& host, std::string temp, std::string target)
      : host_(host), temp_(std::move(temp)), target_(std::move(target)) {
    // The temporary entry shows in `files` from the start, so a test can see whether one is left
    // behind.
    host_.files[temp_] = {};
  }
  ~FakeReplacement() override {
    // Dropping an uncommitted replacement removes its temporary entry and leaves the target as it
    // was. The host must outlive this object, which holds a reference to it.
    if (!committed_) host_.files.erase(temp_);
  }
  HostError CopyFrom(int from) override {
    // Failures are matched on the target's name, so a test need not know the temporary one.
    if (HostError e = host_.Injected(FakeHost::Op::kCopy, target_); e != HostError::kNone) {
      return e;
    }
    const std::string& bytes = host_.Bytes(host_.NameOfOpen(from));
    size_t n = std::min(bytes.size(), host_.write_limit);
    // Sets the whole content, dropping earlier writes, whereas Write appends. A copy cut by
    // write_limit keeps its first part and reports kNoSpace.
    host_.files[temp_].bytes = bytes.substr(0, n);
    return n < bytes.size() ? HostError::kNoSpace : HostError::kNone;
  }
  HostError Write(std::string_view bytes) override {
    if (HostError e = host_.Injected(FakeHost::Op::kWrite, target_); e != HostError::kNone) {
      return e;
    }
    host_.files[temp_].bytes.append(bytes);
    return HostError::kNone;
  }
  HostError Commit(int) override {
    if (HostError e = host_.Injected(FakeHost::Op::kCommit, target_); e != HostError::kNone) {
      return e;
    }
    std::string done = host_.files[temp_].bytes;
    host_.files.erase(temp_);
    // Only the bytes move, so an existing target keeps its flags; a new one is created here with
    // default flags.
    host_.files[target_].bytes = done;
    host_.log.push_back("committed " + target_);
    // Keeps the destructor from erasing the temporary name, which a later replacement of the same
    // target may be using by then.
    committed_ = true;
    return HostError::kNone;
  }

 private:
  FakeHost& host_;
  std::string temp_, target_;
  bool committed_ = false;
};

}  // namespace

Result<std::unique_ptr<HostReplacement>> FakeHost::BeginReplace(std::string_view raw) {
  std::string name = Normal(raw);
  log.push_back("replace " + name);
  if (HostError error = Injected(Op::kReplace, name); error != HostError::kNone) {
    return HostFailure(error);
  }
  auto it = files.find(name);
  if (it != files.end() && it->second.is_directory) return HostFailure(HostError::kAccessDenied);
  // The target itself may be absent, but its parent folder must be there.
  if (it == files.end() && Missing(name) == HostError::kPathNotFound) {
    return HostFailure(HostError::kPathNotFound);
  }
  return std::make_unique<FakeReplacement>(*this, name + ".tmp~", name);
}

}  // namespace quorvelt
