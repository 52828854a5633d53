// A host in front of another that notes the last failure it passed on: the
// name the call was given (for a handle, the name it was opened by) and the
// failure. The run tells the sysop which file failed and why from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "dos/host.h"

namespace quorvelt {

class NotingHost final : public Host {
 public:
  explicit NotingHost(Host& host) : host_(host) {}

  // Failures noted so far; a phase compares it before and after.
  uint64_t failures() const { return failures_; }
  const std::string& last_name() const { return last_name_; }
  HostError last_error() const { return last_error_; }
  Host& inner() { return host_; }

  HostError Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                 int* fd) override;
  HostError Create(std::string_view name, HostLinks links, HostEntry entry, int* fd) override;
  HostError Close(int fd) override;
  HostError ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) override {
    return Note(host_.ReadAt(fd, offset, data, size, got), fd);
  }
  HostError WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) override {
    return Note(host_.WriteAt(fd, offset, data, size, put), fd);
  }
  HostError Size(int fd, int64_t* size) override { return Note(host_.Size(fd, size), fd); }
  HostError Sync(int fd) override { return Note(host_.Sync(fd), fd); }
  HostError Truncate(int fd, int64_t size) override { return Note(host_.Truncate(fd, size), fd); }
  // Questions, not failures: a missing file is an answer the run asks for.
  HostError Info(std::string_view name, HostFileInfo* info) override {
    return host_.Info(name, info);
  }
  HostError Remove(std::string_view name) override { return Note(host_.Remove(name), name); }
  HostError SameFile(std::string_view a, std::string_view b, bool* same) override {
    return host_.SameFile(a, b, same);
  }
  bool SameAsAny(std::string_view name, const std::vector<std::string>& others) override {
    return host_.SameAsAny(name, others);
  }
  Result<std::unique_ptr<HostReplacement>> BeginReplace(std::string_view name) override {
    return Noted(host_.BeginReplace(name), name);
  }
  Result<std::unique_ptr<HostReplacement>> BeginReplaceApartFrom(
      std::string_view name, const std::vector<std::string>& others) override {
    return Noted(host_.BeginReplaceApartFrom(name, others), name);
  }
  HostError LockBoard() override { return Note(host_.LockBoard(), "."); }
  unsigned UsableCpus() override { return host_.UsableCpus(); }
  HostError WriteStandard(HostStream stream, std::string_view bytes) override {
    return host_.WriteStandard(stream, bytes);
  }
  void HoldSignals() override { host_.HoldSignals(); }
  void ReleaseSignals() override { host_.ReleaseSignals(); }
  HostExplanation Explain(std::string_view name, HostError error) override {
    return host_.Explain(name, error);
  }

  HostError Note(HostError error, std::string_view name);
  HostError Note(HostError error, int fd);
  // A replacement begun on the inner host, its failures noted under `name`.
  Result<std::unique_ptr<HostReplacement>> Noted(Result<std::unique_ptr<HostReplacement>> inner,
                                                 std::string_view name);

 private:
  Host& host_;
  std::map<int, std::string> names_;  // of the open descriptors
  uint64_t failures_ = 0;
  std::string last_name_;
  HostError last_error_ = HostError::kNone;
  std::mutex noting_;  // reads on several threads may fail at once
};

}  // namespace quorvelt
