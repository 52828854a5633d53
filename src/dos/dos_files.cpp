#include "dos/dos_files.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "dos/error_table.h"
#include "dos/output_rules.h"

namespace quorvelt {

namespace {

constexpr int16_t kFirstHandle = 5;  // 0 to 4 are the standard devices
constexpr size_t kMaxNameLength = 64;

bool NameFits(std::string_view name) { return !name.empty() && name.size() <= kMaxNameLength; }

// The DOS side's access numbers and link rule, named for the host: each by
// its value, never by a cast, so neither side's order binds the other.
HostLinks HostLinksOf(Links links) {
  return links == Links::Refuse ? HostLinks::kRefuse : HostLinks::kFollow;
}

HostEntry HostEntryOf(Entry entry) {
  return entry == Entry::Transient ? HostEntry::kTransient : HostEntry::kDurable;
}

// `access` is one of the three, checked by the caller.
HostAccess HostAccessOf(int16_t access) {
  if (access == static_cast<int16_t>(Access::Read)) return HostAccess::kRead;
  if (access == static_cast<int16_t>(Access::Write)) return HostAccess::kWrite;
  return HostAccess::kReadWrite;
}

}  // namespace

struct DosFiles::OpenFile {
  int fd = -1;
  int64_t position = 0;
  bool durable = false;           // records were put: sync before close
  std::unique_ptr<char[]> cache;  // left unset: a read touches only what it fills
  int64_t cache_offset = 0;
  size_t cache_size = 0;
  std::vector<char> pending;
  int64_t pending_offset = 0;
};

DosFiles::DosFiles(Host& host) : host_(host) {}

DosFiles::~DosFiles() {
  // Handles close themselves before this; any left by a handle kept past
  // its files are closed here.
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i]) Abandon(static_cast<int16_t>(i + kFirstHandle));
  }
}

void DosFiles::Abandon(int16_t handle) {
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= static_cast<int>(files_.size()) || !files_[index]) return;
  // Nothing is left to report a failure to; what was written still goes
  // out, but is not synced.
  (void)Flush(*files_[index]);
  (void)host_.Close(files_[index]->fd);
  files_[index].reset();
}

// The one place where a host failure becomes a DOS error number, indexed by
// HostError. Device-level failures take the critical-error path, as a DOS
// device would report them.
struct HostToDos {
  bool critical;
  int16_t code;
};
constexpr HostToDos kHostToDos[] = {
    {false, kCodeNone},              // kNone
    {false, kCodeFileNotFound},      // kNotFound
    {false, kCodePathNotFound},      // kPathNotFound
    {false, kCodeTooManyOpen},       // kTooManyOpen
    {false, kCodeAccessDenied},      // kAccessDenied
    {false, kCodeBadHandle},         // kBadHandle
    {false, kCodeNotSameDevice},     // kCrossDevice
    {false, kCodeBadName},           // kNameTooLong
    {false, kCodeDiskFull},          // kNoSpace
    {false, kCodeSharingViolation},  // kSharing
    {true, kCriticalWriteProtect},   // kReadOnlyFs
    {true, kCriticalDataError},      // kIo
    {true, kCriticalUnknownUnit},    // kNoDevice
    {false, kCodeInvalidDrive},      // kInvalidDrive
    {false, kCodeLockViolation},     // kLockViolation
    {false, kCodeOther},             // kBrokenPipe
    {false, kCodeNoNetwork},         // kNetworkName
    {false, kCodeOther},             // kOther
};
static_assert(std::size(kHostToDos) == static_cast<size_t>(HostError::kOther) + 1);

int16_t DosFiles::NumberOf(HostError error) {
  const HostToDos& to = kHostToDos[static_cast<size_t>(error)];
  return to.critical ? CriticalToNumber(to.code) : CodeToNumber(to.code);
}

Status HostFailure(HostError error) { return Status::Failure(DosFiles::NumberOf(error), error); }

Status DosFiles::CodeFailure(int code) { return Status::Failure(CodeToNumber(code)); }

namespace {

Status CheckName(std::string_view name) {
  if (!NameFits(name)) return DosFiles::CodeFailure(kCodeBadName);
  return {};
}

}  // namespace

DosHandle& DosHandle::operator=(DosHandle&& other) noexcept {
  if (this != &other) {
    if (files_ != nullptr) files_->Abandon(number_);
    files_ = std::exchange(other.files_, nullptr);
    number_ = std::exchange(other.number_, -1);
  }
  return *this;
}

DosHandle::~DosHandle() {
  if (files_ != nullptr) files_->Abandon(number_);
}

Status DosHandle::Close() {
  if (files_ == nullptr) return DosFiles::CodeFailure(kCodeBadHandle);
  DosFiles* files = std::exchange(files_, nullptr);
  return files->Close(std::exchange(number_, -1));
}

DosFiles::OpenFile* DosFiles::Find(const DosHandle& handle) {
  if (handle.files_ != this) return nullptr;
  int index = handle.number_ - kFirstHandle;
  if (index < 0 || index >= static_cast<int>(files_.size())) return nullptr;
  return files_[index].get();
}

Result<DosHandle> DosFiles::DosOpen(std::string_view name, int16_t access, int16_t sharing,
                                    Links links) {
  if (Status bad = CheckName(name); !bad.ok()) return bad;
  if (access < 0 || access > 2 || sharing < 0 || sharing > 4) {
    return CodeFailure(kCodeBadParameter);
  }
  // Sharing modes become advisory whole-file locks: readers share, writers
  // exclude, deny-none takes no lock at all.
  HostLock lock = HostLock::kNone;
  if (sharing != static_cast<int16_t>(Sharing::DenyNone)) {
    lock = access == static_cast<int16_t>(Access::Read) ? HostLock::kShared : HostLock::kExclusive;
  }
  int fd = -1;
  HostError error = host_.Open(name, HostAccessOf(access), lock, HostLinksOf(links), &fd);
  if (error != HostError::kNone) return HostFailure(error);
  return Held(fd);
}

Result<DosHandle> DosFiles::Held(int fd) {
  size_t slot = 0;
  while (slot < files_.size() && files_[slot]) ++slot;
  if (slot + kFirstHandle > INT16_MAX) {
    (void)host_.Close(fd);  // nothing written yet; the failure told is the handle count
    return CodeFailure(kCodeTooManyOpen);
  }
  if (slot == files_.size()) files_.emplace_back();
  files_[slot] = std::make_unique<OpenFile>();
  files_[slot]->fd = fd;
  return DosHandle(*this, static_cast<int16_t>(slot + kFirstHandle));
}

Status DosFiles::Close(int16_t handle) {
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= static_cast<int>(files_.size()) || !files_[index]) {
    return CodeFailure(kCodeBadHandle);
  }
  OpenFile& file = *files_[index];
  HostError error = Flush(file);
  if (error == HostError::kNone && file.durable) error = host_.Sync(file.fd);
  HostError close_error = host_.Close(file.fd);
  if (error == HostError::kNone) error = close_error;
  files_[index].reset();
  return HostFailure(error);
}
HostError DosFiles::Flush(OpenFile& file) {
  if (file.pending.empty()) return HostError::kNone;
  HostError error = FlushFrom(file, file.pending.data(), file.pending.size());
  file.pending.clear();
  return error;
}

HostError DosFiles::FlushFrom(OpenFile& file, const char* data, size_t size) {
  int64_t size_before = -1;
  if (host_.Size(file.fd, &size_before) != HostError::kNone) size_before = -1;
  size_t done = 0;
  HostError error = HostError::kNone;
  while (done < size) {
    size_t put = 0;
    error = host_.WriteAt(file.fd, file.pending_offset + static_cast<int64_t>(done), data + done,
                          size - done, &put);
    done += put;
    if (error != HostError::kNone) break;
    if (put == 0) {
      error = HostError::kNoSpace;
      break;
    }
  }
  // A write that fell short leaves no partial record behind: what it added
  // is taken off again, and the file is as it was before the write.
  if (error != HostError::kNone && done > 0 && size_before >= 0 &&
      file.pending_offset + static_cast<int64_t>(done) > size_before) {
    // The write's failure is reported either way; a take-back that fails
    // too leaves part of a record, which the next append writes over.
    (void)host_.Truncate(file.fd, std::max(size_before, file.pending_offset));
  }
  return error;
}

HostError DosFiles::ReadAt(OpenFile& file, int64_t offset, char* data, size_t size, size_t* got) {
  *got = 0;
  if (!file.pending.empty()) {
    HostError error = Flush(file);
    if (error != HostError::kNone) return error;
  }
  while (*got < size) {
    int64_t want = offset + static_cast<int64_t>(*got);
    if (want >= file.cache_offset &&
        want < file.cache_offset + static_cast<int64_t>(file.cache_size)) {
      size_t from = static_cast<size_t>(want - file.cache_offset);
      size_t n = std::min(size - *got, file.cache_size - from);
      std::memcpy(data + *got, file.cache.get() + from, n);
      *got += n;
      continue;
    }
    // Walking backwards, fill the block that ends at this request, so a
    // reader going from the last record to the first reads each block once.
    int64_t start = want;
    if (want < file.cache_offset && file.cache_size > 0) {
      start = std::max<int64_t>(
          0, offset + static_cast<int64_t>(size) - static_cast<int64_t>(kBlockSize));
    }
    if (!file.cache) file.cache.reset(new char[kBlockSize]);
    size_t filled = 0;
    HostError error = host_.ReadAt(file.fd, start, file.cache.get(), kBlockSize, &filled);
    if (error != HostError::kNone) {
      file.cache_size = 0;
      return error;
    }
    // Nothing at all: the end of the file, and the block before it, which
    // a read of nothing left as it was, is kept for the lines read in it
    // next, rather than read again for each.
    if (filled == 0) break;
    file.cache_offset = start;
    file.cache_size = filled;
    if (start + static_cast<int64_t>(filled) <= want) break;  // end of file
  }
  return HostError::kNone;
}

HostError DosFiles::WriteAt(OpenFile& file, int64_t offset, const char* data, size_t size,
                            Piece piece) {
  file.cache_size = 0;
  if (!file.pending.empty() &&
      offset != file.pending_offset + static_cast<int64_t>(file.pending.size())) {
    HostError error = Flush(file);
    if (error != HostError::kNone) return error;
  }
  if (piece == Piece::kWhole) {
    // A record goes to the host in one write, so a short one is taken back
    // whole: one that would take the pending block past its size sends what
    // is pending first, and the block is never grown.
    if (!file.pending.empty() && file.pending.size() + size > kBlockSize) {
      HostError error = Flush(file);
      if (error != HostError::kNone) return error;
    }
    if (file.pending.empty() && size >= kBlockSize) {
      file.pending_offset = offset;
      return FlushFrom(file, data, size);
    }
    if (file.pending.empty()) {
      file.pending.reserve(kBlockSize);
      file.pending_offset = offset;
    }
    file.pending.insert(file.pending.end(), data, data + size);
    if (file.pending.size() >= kBlockSize) return Flush(file);
    return HostError::kNone;
  }
  // Every write of text but a file's last ends on a block boundary of the file: the
  // page cache keeps an aligned block in large pieces, which a write across
  // a boundary splits, and that costs the write, the copy and the erasure
  // of the file more than copying the bytes that make the block whole. A
  // piece fills the pending block to its edge, whole blocks go straight out
  // from the piece, and what is left waits in the pending block; what is
  // left of a last text goes straight out too.
  const auto block = static_cast<int64_t>(kBlockSize);
  while (size > 0) {
    const auto to_edge = static_cast<size_t>(block - offset % block);
    if (file.pending.empty() && (size >= to_edge || piece == Piece::kLast)) {
      // Straight out, with the same take-back of a short write as a
      // flushed block: up to the edge, then as many whole blocks as come.
      const size_t n = size < to_edge          ? size
                       : offset % block != 0   ? to_edge
                       : piece == Piece::kLast ? size
                                               : size - size % kBlockSize;
      file.pending_offset = offset;
      HostError error = FlushFrom(file, data, n);
      if (error != HostError::kNone) return error;
      offset += static_cast<int64_t>(n);
      data += n;
      size -= n;
      continue;
    }
    if (file.pending.empty()) {
      file.pending.reserve(kBlockSize);
      file.pending_offset = offset;
    }
    const size_t take = std::min(size, to_edge);
    file.pending.insert(file.pending.end(), data, data + take);
    offset += static_cast<int64_t>(take);
    data += take;
    size -= take;
    if (take == to_edge || (piece == Piece::kLast && size == 0)) {
      HostError error = Flush(file);
      if (error != HostError::kNone) return error;
    }
  }
  return HostError::kNone;
}

Result<bool> DosFiles::DosAtEnd(const DosHandle& handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return CodeFailure(kCodeBadHandle);
  char scratch = 0;
  size_t got = 0;
  HostError error = ReadAt(*file, file->position, &scratch, 1, &got);
  if (error != HostError::kNone) return HostFailure(error);
  return got == 0;
}

Result<bool> DosFiles::DosSkipMark(const DosHandle& handle, std::string_view mark) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return CodeFailure(kCodeBadHandle);
  std::string head(mark.size(), '\0');
  size_t got = 0;
  // Through the block cache, so a FIFO's bytes that are not the mark stay
  // there for the reads that follow.
  HostError error = ReadAt(*file, file->position, head.data(), head.size(), &got);
  if (error != HostError::kNone) return HostFailure(error);
  if (got != mark.size() || head != mark) return false;
  file->position += static_cast<int64_t>(mark.size());
  return true;
}

Result<std::string_view> DosFiles::DosReadLine(const DosHandle& handle, std::string& buffer) {
  if (buffer.empty()) return CodeFailure(kCodeBufferTooSmall);
  OpenFile* file = Find(handle);
  if (file == nullptr) return CodeFailure(kCodeBadHandle);
  size_t got = 0;
  // A configuration saved on this host ends its lines with a bare LF.
  size_t cr = std::string_view::npos;
  // A line whose end is in the block already read is taken from it: the
  // host is asked only for bytes the line needs, so the lines of a file
  // read whole do not each ask again at its end.
  const int64_t from = file->position - file->cache_offset;
  if (file->pending.empty() && from >= 0 && from < static_cast<int64_t>(file->cache_size)) {
    const std::string_view held(
        file->cache.get() + from,
        std::min(buffer.size(), file->cache_size - static_cast<size_t>(from)));
    cr = held.find_first_of("\r\n");
    if (cr != std::string_view::npos) {
      got = held.size();
      std::memcpy(buffer.data(), held.data(), got);
    }
  }
  if (cr == std::string_view::npos) {
    HostError error = ReadAt(*file, file->position, buffer.data(), buffer.size(), &got);
    if (error != HostError::kNone) return HostFailure(error);
    cr = std::string_view(buffer.data(), got).find_first_of("\r\n");
  }
  if (got == 0) return CodeFailure(kCodeInputPastEnd);
  bool reached_end = got < buffer.size();
  std::string_view read(buffer.data(), got);
  std::string_view line;
  if (cr != std::string_view::npos) {
    line = read.substr(0, cr);
    // The byte after a CR is skipped whatever it is; a bare LF is one byte.
    file->position += static_cast<int64_t>(cr) + (read[cr] == '\r' ? 2 : 1);
  } else {
    line = read;
    file->position += static_cast<int64_t>(got);
  }
  if (!line.empty() && line.back() == 26) line.remove_suffix(1);
  if (cr == std::string_view::npos && !reached_end) {
    return {line, CodeFailure(kCodeBufferTooSmall)};
  }
  return line;
}

Result<DosFiles::OpenFile*> DosFiles::FindRecord(const DosHandle& handle, int32_t record,
                                                 int16_t length, int64_t* offset) {
  if (length <= 0) return CodeFailure(kCodeBufferTooSmall);
  OpenFile* file = Find(handle);
  if (file == nullptr) return CodeFailure(kCodeBadHandle);
  // The offset is worked out in 32 bits, as the record numbers are.
  *offset = static_cast<int32_t>(static_cast<uint32_t>(record) * static_cast<uint32_t>(length) -
                                 static_cast<uint32_t>(length));
  return file;
}

Status DosFiles::DosGetRecord(const DosHandle& handle, char* buffer, int32_t record,
                              int16_t length) {
  int64_t offset = 0;
  Result<OpenFile*> found = FindRecord(handle, record, length, &offset);
  if (!found.ok()) return found.status();
  OpenFile* file = *found;
  if (offset < 0) return CodeFailure(kCodeInputPastEnd);
  // Most records lie whole in the block already read.
  if (file->pending.empty() && offset >= file->cache_offset &&
      offset + length <= file->cache_offset + static_cast<int64_t>(file->cache_size)) {
    std::memcpy(buffer, file->cache.get() + (offset - file->cache_offset),
                static_cast<size_t>(length));
    file->position = offset + length;
    return {};
  }
  size_t got = 0;
  HostError error = ReadAt(*file, offset, buffer, static_cast<size_t>(length), &got);
  file->position = offset + static_cast<int64_t>(got);
  if (error != HostError::kNone) return HostFailure(error);
  if (got < static_cast<size_t>(length)) return CodeFailure(kCodeInputPastEnd);
  return {};
}

Result<int32_t> DosFiles::DosGetRecords(const DosHandle& handle, char* buffer, int32_t first,
                                        int32_t count, int16_t length) {
  int64_t offset = 0;
  Result<OpenFile*> found = FindRecord(handle, first, length, &offset);
  if (!found.ok()) return found.status();
  OpenFile* file = *found;
  if (count <= 0) return 0;
  if (offset < 0) return CodeFailure(kCodeInputPastEnd);
  const size_t size = static_cast<size_t>(count) * static_cast<size_t>(length);
  size_t got = 0;
  HostError error = HostError::kNone;
  if (count > 1 && file->pending.empty()) {
    // Many records: straight into the caller's buffer, past the block
    // cache, which would read a block of its own and copy them out of it.
    error = host_.ReadAt(file->fd, offset, buffer, size, &got);
  } else {
    error = ReadAt(*file, offset, buffer, size, &got);
  }
  file->position = offset + static_cast<int64_t>(got);
  if (error != HostError::kNone) return HostFailure(error);
  return static_cast<int32_t>(got / static_cast<size_t>(length));
}

Result<int32_t> DosFiles::DosReadRecordsAt(const DosHandle& handle, char* buffer, int32_t first,
                                           int32_t count, int16_t length) const {
  if (length <= 0) return CodeFailure(kCodeBufferTooSmall);
  if (handle.files_ != this) return CodeFailure(kCodeBadHandle);
  const int index = handle.number_ - kFirstHandle;
  if (index < 0 || index >= static_cast<int>(files_.size()) || !files_[index]) {
    return CodeFailure(kCodeBadHandle);
  }
  const OpenFile& file = *files_[index];
  // The offset in 32 bits, as FindRecord works it out.
  const auto offset = static_cast<int32_t>(
      static_cast<uint32_t>(first) * static_cast<uint32_t>(length) - static_cast<uint32_t>(length));
  if (count <= 0) return 0;
  if (offset < 0) return CodeFailure(kCodeInputPastEnd);
  size_t got = 0;
  const HostError error = host_.ReadAt(
      file.fd, offset, buffer, static_cast<size_t>(count) * static_cast<size_t>(length), &got);
  if (error != HostError::kNone) return HostFailure(error);
  return static_cast<int32_t>(got / static_cast<size_t>(length));
}

Status DosFiles::DosPutRecord(const DosHandle& handle, const char* buffer, int32_t record,
                              int16_t length) {
  int64_t offset = 0;
  Result<OpenFile*> found = FindRecord(handle, record, length, &offset);
  if (!found.ok()) return found.status();
  OpenFile* file = *found;
  if (offset < 0) return CodeFailure(kCodeDiskFull);
  file->durable = true;
  HostError error = WriteAt(*file, offset, buffer, static_cast<size_t>(length), Piece::kWhole);
  file->position = offset + length;
  return HostFailure(error);
}

Status DosFiles::DosWriteText(const DosHandle& handle, std::string_view text) {
  return WriteText(handle, text, Piece::kAtEdges);
}

Status DosFiles::DosWriteLastText(const DosHandle& handle, std::string_view text) {
  return WriteText(handle, text, Piece::kLast);
}

Status DosFiles::WriteText(const DosHandle& handle, std::string_view text, Piece piece) {
  if (text.empty()) return CodeFailure(kCodeBufferTooSmall);
  OpenFile* file = Find(handle);
  if (file == nullptr) return CodeFailure(kCodeBadHandle);
  HostError error = WriteAt(*file, file->position, text.data(), text.size(), piece);
  file->position += static_cast<int64_t>(text.size());
  return HostFailure(error);
}

size_t DosFiles::DosBytesToEdge(const DosHandle& handle) {
  const OpenFile* file = Find(handle);
  if (file == nullptr) return kBlockSize;
  const auto block = static_cast<int64_t>(kBlockSize);
  return static_cast<size_t>(block - file->position % block);
}

Result<int64_t> DosFiles::DosFileSize(const DosHandle& handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return CodeFailure(kCodeBadHandle);
  int64_t size = 0;
  HostError error = host_.Size(file->fd, &size);
  if (error != HostError::kNone) return HostFailure(error);
  if (!file->pending.empty()) {
    size = std::max(size, file->pending_offset + static_cast<int64_t>(file->pending.size()));
  }
  return size;
}

Result<bool> DosFiles::DosExists(std::string_view name) {
  if (Status bad = CheckName(name); !bad.ok()) return bad;
  HostFileInfo info;
  HostError error = host_.Info(name, &info);
  if (error == HostError::kNotFound) return false;
  if (error != HostError::kNone) return HostFailure(error);
  return info.exists && !info.is_directory;
}

// A create the host refused: the read-only attribute, then the reason the
// host gave; "Directory is full" is left for a refusal it gives no reason for.
Status DosFiles::CreateRefusal(std::string_view name, HostError error) {
  HostFileInfo info;
  if (error == HostError::kAccessDenied && host_.Info(name, &info) == HostError::kNone &&
      info.exists && info.read_only) {
    return Status::Failure(CodeToNumber(kCodeReadOnly), error);
  }
  if (error == HostError::kOther) return Status::Failure(CodeToNumber(kCodeDirectoryFull), error);
  return HostFailure(error);
}

Status DosFiles::RefuseReadOnly(std::string_view name) {
  if (!IsReadOnlyFile(host_, name)) return {};
  return CodeFailure(kCodeReadOnly);
}

Status DosFiles::DosCreateEmpty(std::string_view name, Links links, Entry entry) {
  if (Status bad = CheckName(name); !bad.ok()) return bad;
  if (Status refused = RefuseReadOnly(name); !refused.ok()) return refused;
  int fd = -1;
  HostError error = host_.Create(name, HostLinksOf(links), HostEntryOf(entry), &fd);
  if (error != HostError::kNone) return CreateRefusal(name, error);
  return HostFailure(host_.Close(fd));
}

Result<DosHandle> DosFiles::DosCreate(std::string_view name, Links links, Entry entry) {
  if (Status bad = CheckName(name); !bad.ok()) return bad;
  if (Status refused = RefuseReadOnly(name); !refused.ok()) return refused;
  int fd = -1;
  HostError error = host_.Create(name, HostLinksOf(links), HostEntryOf(entry), &fd);
  if (error != HostError::kNone) return CreateRefusal(name, error);
  return Held(fd);
}

Status DosFiles::DosErase(std::string_view name) {
  if (Status bad = CheckName(name); !bad.ok()) return bad;
  return HostFailure(host_.Remove(name));
}

bool DosFiles::DosIsOneOf(std::string_view name, const std::vector<std::string>& files) {
  if (!NameFits(name)) return false;
  std::vector<std::string> named;
  for (const std::string& file : files) {
    if (NameFits(file)) named.push_back(file);
  }
  return IsOneOfFiles(host_, name, named);
}

Status DosFiles::ReplaceFrom(int from, std::string_view destination,
                             const std::vector<std::string>& own) {
  if (Status bad = CheckName(destination); !bad.ok()) return bad;
  // Whoever copies onto a file of its own refuses that first (DosIsOneOf);
  // the replacement asks again of what it opened.
  BegunOutput begun = BeginOutput(host_, destination, {}, own);
  if (begun.refusal == OutputRefusal::kReadOnly) return CodeFailure(kCodeReadOnly);
  if (!begun.replacement.ok()) {
    return CreateRefusal(destination, begun.replacement.status().cause());
  }
  std::unique_ptr<HostReplacement> replacement = std::move(begun.replacement).value();
  HostError error = replacement->CopyFrom(from);
  if (error == HostError::kNone) error = replacement->Commit(from);
  replacement.reset();  // one that failed removes its temporary here
  return HostFailure(error);
}

Status DosFiles::DosCopy(std::string_view source, std::string_view destination,
                         std::string_view buffer, Links source_links,
                         const std::vector<std::string>& own) {
  if (buffer.size() <= 64) return CodeFailure(kCodeBufferTooSmall);
  if (Status bad = CheckName(source); !bad.ok()) return bad;
  int from = -1;
  HostError error =
      host_.Open(source, HostAccess::kRead, HostLock::kShared, HostLinksOf(source_links), &from);
  if (error != HostError::kNone) return HostFailure(error);
  Status replaced = ReplaceFrom(from, destination, own);
  (void)host_.Close(from);  // only read from: its close cannot lose data
  return replaced;
}

}  // namespace quorvelt
