// The program's only way to files: DOS-style operations on handles and
// names that never throw and report every failure through one shared
// DosErrorState, which each operation clears on entry.
//
// Reads and writes are buffered per handle in large blocks, so record-by-
// record callers cost one system call per block rather than per record; the
// buffers are invisible to callers except that a write failure may surface
// on a later write or on DosClose of the same handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// How far a copy came: nothing opened, the source opened, the destination
// begun (which a successful copy also reports).
enum class [[nodiscard]] CopyStage : int16_t{kNothingOpened = 0, kSourceOpened = 1,
                                             kDestinationBegun = 2};

// Refuse is for the files a run makes afresh (the work file): never
// followed through a link, and created new rather than truncated.
enum class Links : int16_t { Follow = 0, Refuse = 1 };

struct DosErrorState {
  int16_t number = 0;  // 0 after a successful operation
};

class DosFiles {
 public:
  static constexpr int16_t kNoHandle = -1;
  static constexpr size_t kBlockSize = 128 * 1024;

  explicit DosFiles(Host& host);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Returns the handle, or kNoHandle.
  [[nodiscard]] int16_t DosOpen(std::string_view name, int16_t access, int16_t sharing,
                                Links links = Links::Follow);
  [[nodiscard]] int16_t DosOpen(std::string_view name, Access access, Sharing sharing,
                                Links links = Links::Follow) {
    return DosOpen(name, static_cast<int16_t>(access), static_cast<int16_t>(sharing), links);
  }
  void DosClose(int16_t handle);
  // True at the end of the file or on failure.
  [[nodiscard]] bool DosAtEnd(int16_t handle);
  // Moves the read position past `mark` when the bytes there are `mark`;
  // returns whether it did. Nothing moves otherwise.
  bool DosSkipMark(int16_t handle, std::string_view mark);
  // Reads at most buffer.size() bytes; the line is a view into `buffer`.
  std::string_view DosReadLine(int16_t handle, std::string& buffer);
  // Record numbers count from 1. A short read leaves the rest of `buffer` as it was.
  void DosGetRecord(int16_t handle, char* buffer, int32_t record, int16_t length);
  // Reads records `first` to `first + count - 1` into `buffer` in one go;
  // returns how many came whole (fewer at the end of the file, with "Input
  // past end"). For readers of many records at once.
  int32_t DosGetRecords(int16_t handle, char* buffer, int32_t first, int32_t count, int16_t length);
  void DosPutRecord(int16_t handle, const char* buffer, int32_t record, int16_t length);
  void DosWriteText(int16_t handle, std::string_view text);
  // The size in bytes, or -1 on failure.
  [[nodiscard]] int32_t DosFileSize(int16_t handle);
  // True when a file (not a directory) of that name exists.
  [[nodiscard]] bool DosExists(std::string_view name);
  void DosCreateEmpty(std::string_view name, Links links = Links::Follow);
  void DosErase(std::string_view name);
  // Replaces `destination` atomically with a copy of `source`; `buffer`'s
  // length must exceed 64. Returns the stage reached; callers go by DosFailed.
  CopyStage DosCopy(std::string_view source, std::string_view destination, std::string_view buffer,
                    Links source_links = Links::Follow);
  // True when `name` is one of `files` on disk (or would be once created),
  // by the outputs' rules (dos/output_rules.h); a name too long or empty
  // for the file layer is none of them.
  [[nodiscard]] bool DosIsOneOf(std::string_view name, const std::vector<std::string>& files);

  // How many CPUs the run may use; asked of the host each time.
  [[nodiscard]] unsigned UsableCpus() { return host_.UsableCpus(); }

  // Termination signals wait while file work must be finished whole.
  void HoldSignals() { host_.HoldSignals(); }
  void ReleaseSignals() { host_.ReleaseSignals(); }

  // The DOS error number a host failure stands for, as the operations set it.
  [[nodiscard]] static int16_t NumberOf(HostError error);

  [[nodiscard]] bool DosFailed() const { return state_.number != 0; }
  [[nodiscard]] int16_t DosErrorNumber() const { return state_.number; }
  [[nodiscard]] const DosErrorState& ErrorState() const { return state_; }

 private:
  struct OpenFile;

  void Clear() { state_.number = 0; }
  void SetCode(int code);
  void SetHostError(HostError error);
  bool CheckName(std::string_view name);
  OpenFile* Find(int16_t handle);
  // Clears the state and finds the handle and the record's byte offset.
  OpenFile* FindRecord(int16_t handle, int32_t record, int16_t length, int64_t* offset);
  HostError Flush(OpenFile& file);
  // Writes `data` at the file's pending offset, taking back a short write.
  HostError FlushFrom(OpenFile& file, const char* data, size_t size);
  // Reads through the handle's block cache; returns the bytes that came.
  HostError ReadAt(OpenFile& file, int64_t offset, char* data, size_t size, size_t* got);
  HostError WriteAt(OpenFile& file, int64_t offset, const char* data, size_t size);
  void SetCreateRefusal(std::string_view name, HostError error);
  // Sets the read-only error when `name` is an existing read-only file, by
  // the outputs' rules.
  bool RefuseReadOnly(std::string_view name);
  // The second stage of DosCopy: the destination replaced from `from`.
  void ReplaceFrom(int from, std::string_view destination);

  Host& host_;
  DosErrorState state_;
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
