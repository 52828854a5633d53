// The program's only way to files: DOS-style operations on handles and
// names that never throw. Every operation returns how it ended (a Status,
// or a Result with its value), which the caller must look at.
//
// Reads and writes are buffered per handle in large blocks, so record-by-
// record callers cost one system call per block rather than per record; the
// buffers are invisible to callers except that a write failure may surface
// on a later write or on the handle's Close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "dos/host.h"

namespace quorvelt {

// DOS's own numbers, which callers may also pass as plain values; the host
// has its HostAccess and HostLinks, each mapped by value in dos_files.cpp.
enum class Access : int16_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class Sharing : int16_t {
  Compatibility = 0,
  DenyReadWrite = 1,
  DenyWrite = 2,
  DenyRead = 3,
  DenyNone = 4,
};

// Refuse is for the files a run makes afresh (the work file): never
// followed through a link, and created new rather than truncated.
enum class Links : int16_t { Follow = 0, Refuse = 1 };

// Transient is for a file the run erases before it ends and the next run
// makes again (the work file): its name, made fresh, is not made durable.
// Every file that stays is Durable.
enum class Entry : int16_t { Durable = 0, Transient = 1 };

class DosFiles;

// An open file of a DosFiles. Destroyed open, it writes out what is
// buffered (unsynced) and closes, telling no failure; so a writer calls
// Close and looks at its Status, where a write failure can surface. Move-only; it must not outlive
// its DosFiles. A default-made or closed handle is no file: operations on it fail with "Bad file
// number".
class DosHandle {
 public:
  DosHandle() = default;
  DosHandle(DosHandle&& other) noexcept
      : files_(std::exchange(other.files_, nullptr)), number_(std::exchange(other.number_, -1)) {}
  DosHandle& operator=(DosHandle&& other) noexcept;
  DosHandle(const DosHandle&) = delete;
  DosHandle& operator=(const DosHandle&) = delete;
  ~DosHandle();

  // Writes what is buffered, syncs a file records were put to, and closes.
  Status Close();
  [[nodiscard]] bool is_open() const { return files_ != nullptr; }
  // DOS's handle number, 5 or more while open.
  [[nodiscard]] int16_t number() const { return number_; }

 private:
  friend class DosFiles;
  DosHandle(DosFiles& files, int16_t number) : files_(&files), number_(number) {}

  DosFiles* files_ = nullptr;
  int16_t number_ = -1;
};

class DosFiles {
 public:
  static constexpr size_t kBlockSize = 128 * 1024;

  explicit DosFiles(Host& host);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  [[nodiscard]] Result<DosHandle> DosOpen(std::string_view name, int16_t access, int16_t sharing,
                                          Links links = Links::Follow);
  [[nodiscard]] Result<DosHandle> DosOpen(std::string_view name, Access access, Sharing sharing,
                                          Links links = Links::Follow) {
    return DosOpen(name, static_cast<int16_t>(access), static_cast<int16_t>(sharing), links);
  }
  // Whether the read position is at the end of the file.
  Result<bool> DosAtEnd(const DosHandle& handle);
  // Moves the read position past `mark` when the bytes there are `mark`;
  // says whether it did. Nothing moves otherwise.
  Result<bool> DosSkipMark(const DosHandle& handle, std::string_view mark);
  // Reads at most buffer.size() bytes; the line is a view into `buffer`. A
  // line longer than the buffer comes cut short, with "Buffer too small".
  Result<std::string_view> DosReadLine(const DosHandle& handle, std::string& buffer);
  // Record numbers count from 1. A short read leaves the rest of `buffer`
  // as it was and is "Input past end".
  Status DosGetRecord(const DosHandle& handle, char* buffer, int32_t record, int16_t length);
  // Reads records `first` to `first + count - 1` into `buffer` in one go;
  // gives how many came whole (fewer at the end of the file, which is no
  // failure). For readers of many records at once: more than one goes
  // straight into `buffer`, past the handle's block cache.
  Result<int32_t> DosGetRecords(const DosHandle& handle, char* buffer, int32_t first, int32_t count,
                                int16_t length);
  // The same read straight into `buffer`, leaving the handle's position and
  // block as they were: several threads may read one handle at once, each
  // into its own buffer, while the owner of the files writes another of
  // them (and opens or closes none). For a handle with no buffered writes.
  Result<int32_t> DosReadRecordsAt(const DosHandle& handle, char* buffer, int32_t first,
                                   int32_t count, int16_t length) const;
  Status DosPutRecord(const DosHandle& handle, const char* buffer, int32_t record, int16_t length);
  Status DosWriteText(const DosHandle& handle, std::string_view text);
  // The same for a writer's last text before the close: it goes to the host
  // now, with what is pending, rather than copied in to wait for more.
  Status DosWriteLastText(const DosHandle& handle, std::string_view text);
  // The bytes a text written now takes to end on a block boundary of the
  // file (1 to kBlockSize): a writer of many blocks that ends its texts
  // there has them go straight out, uncopied. kBlockSize for no handle.
  [[nodiscard]] size_t DosBytesToEdge(const DosHandle& handle);
  // The size in bytes, buffered writes included. Record offsets stop at
  // 2 GiB: a caller addressing records by number checks the size first.
  Result<int64_t> DosFileSize(const DosHandle& handle);
  // Whether a file (not a directory) of that name exists; a missing one is
  // no failure.
  Result<bool> DosExists(std::string_view name);
  Status DosCreateEmpty(std::string_view name, Links links = Links::Follow,
                        Entry entry = Entry::Durable);
  // The same, the file made kept open for writing, as DOS's create call
  // gives it: the handle is the very file made, with no window between its
  // making and an open in which another could take its name.
  [[nodiscard]] Result<DosHandle> DosCreate(std::string_view name, Links links = Links::Follow,
                                            Entry entry = Entry::Durable);
  Status DosErase(std::string_view name);
  // Replaces `destination` atomically with a copy of `source`; `buffer`'s
  // length must exceed 64. The destination is unchanged on failure. `own`
  // are files the caller checked the destination against before (DosIsOneOf):
  // the replacement asks again of what it opened, so a name changed since for
  // a link to one of them is refused ("Access denied").
  Status DosCopy(std::string_view source, std::string_view destination, std::string_view buffer,
                 Links source_links = Links::Follow, const std::vector<std::string>& own = {});
  // True when `name` is one of `files` on disk (or would be once created),
  // by the outputs' rules (dos/output_rules.h); a name too long or empty
  // for the file layer is none of them.
  [[nodiscard]] bool DosIsOneOf(std::string_view name, const std::vector<std::string>& files);

  // How many CPUs the run may use; asked of the host each time.
  [[nodiscard]] unsigned UsableCpus() { return host_.UsableCpus(); }

  // Termination signals wait while file work must be finished whole.
  void HoldSignals() { host_.HoldSignals(); }
  void ReleaseSignals() { host_.ReleaseSignals(); }

  // The DOS error number a host failure stands for, as the operations give it.
  [[nodiscard]] static int16_t NumberOf(HostError error);
  // The failure of this DOS code (error_table.h's DosCode), with no host cause.
  [[nodiscard]] static Status CodeFailure(int code);

 private:
  friend class DosHandle;
  struct OpenFile;

  Status Close(int16_t handle);
  // A handle given up without Close: its buffered writes go out unsynced,
  // and no failure is told.
  void Abandon(int16_t handle);
  OpenFile* Find(const DosHandle& handle);
  // A handle for a descriptor the host opened or made; closes it when no
  // handle is left.
  Result<DosHandle> Held(int fd);
  // Finds the handle and the record's byte offset.
  Result<OpenFile*> FindRecord(const DosHandle& handle, int32_t record, int16_t length,
                               int64_t* offset);
  HostError Flush(OpenFile& file);
  // Writes `data` at the file's pending offset, taking back a short write.
  HostError FlushFrom(OpenFile& file, const char* data, size_t size);
  // Reads through the handle's block cache; returns the bytes that came.
  HostError ReadAt(OpenFile& file, int64_t offset, char* data, size_t size, size_t* got);
  // How a piece may go to the host: a record in one write, a text cut
  // where a write ends on a block boundary of the file, a last text so cut
  // and sent at once.
  enum class Piece { kWhole, kAtEdges, kLast };
  HostError WriteAt(OpenFile& file, int64_t offset, const char* data, size_t size, Piece piece);
  Status WriteText(const DosHandle& handle, std::string_view text, Piece piece);
  Status CreateRefusal(std::string_view name, HostError error);
  // The read-only failure when `name` is an existing read-only file, by the
  // outputs' rules.
  Status RefuseReadOnly(std::string_view name);
  // The second stage of DosCopy: the destination replaced from `from`.
  Status ReplaceFrom(int from, std::string_view destination, const std::vector<std::string>& own);

  Host& host_;
  std::vector<std::unique_ptr<OpenFile>> files_;  // index + kFirstHandle is the handle
};

// Holds termination signals for as long as it lives.
class SignalsHeld {
 public:
  explicit SignalsHeld(DosFiles& files) : files_(files) { files_.HoldSignals(); }
  ~SignalsHeld() { files_.ReleaseSignals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  DosFiles& files_;
};

}  // namespace quorvelt
