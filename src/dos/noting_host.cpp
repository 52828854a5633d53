/*
 * Hands calls on to an inner host and records failures as they come back, returning the result
 * unchanged. Open and Create remember the name behind each descriptor, so a later failure on the
 * bare number can still be told by file. Replacements come back wrapped, so their later writes and
 * commit are noted under the target's name as well.
 */
#include "dos/noting_host.h"

namespace quorvelt {

namespace {

// A replacement whose failures are noted under its target's name.
class NotingReplacement final : public HostReplacement {
 public:
  NotingReplacement(NotingHost& host, std::unique_ptr<HostReplacement> inner, std::string name)
      : host_(host), inner_(std::move(inner)), name_(std::move(name)) {}
  HostError CopyFrom(int from) override { return host_.Note(inner_->CopyFrom(from), name_); }
  HostError Write(std::string_view bytes) override {
    return host_.Note(inner_->Write(bytes), name_);
  }
  HostError Commit(int from) override { return host_.Note(inner_->Commit(from), name_); }

 private:
  NotingHost& host_;
  std::unique_ptr<HostReplacement> inner_;
  std::string name_;
};

}  // namespace

HostError NotingHost::Note(HostError error, std::string_view name) {
  // Success leaves the previous record standing, so the last name and error mean something new
  // only once the count has moved.
  if (error != HostError::kNone) {
    std::lock_guard<std::mutex> hold(noting_);
    ++failures_;
    last_name_ = std::string(name);
    last_error_ = error;
  }
  return error;
}

HostError NotingHost::Note(HostError error, int fd) {
  if (error == HostError::kNone) return error;
  auto it = names_.find(fd);
  // A descriptor with no remembered name still counts as a failure, noted under an empty name.
  return Note(error, it == names_.end() ? std::string_view() : std::string_view(it->second));
}

HostError NotingHost::Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                           int* fd) {
  HostError error = Note(host_.Open(name, access, lock, links, fd), name);
  if (error == HostError::kNone) names_[*fd] = std::string(name);
  return error;
}

HostError NotingHost::Create(std::string_view name, HostLinks links, HostEntry entry, int* fd) {
  HostError error = Note(host_.Create(name, links, entry, fd), name);
  if (error == HostError::kNone) names_[*fd] = std::string(name);
  return error;
}

HostError NotingHost::Close(int fd) {
  HostError error = Note(host_.Close(fd), fd);
  // Erased only after the close was noted, since Note looks the name up here; a failed close drops
  // the entry too.
  names_.erase(fd);
  return error;
}

Result<std::unique_ptr<HostReplacement>> NotingHost::Noted(
    Result<std::unique_ptr<HostReplacement>> inner, std::string_view name) {
  if (!inner.ok()) {
    (void)Note(inner.status().cause(), name);
    return inner.status();
  }
  // The wrapper refers back to this host, which must outlive it.
  return std::make_unique<NotingReplacement>(*this, std::move(inner).value(), std::string(name));
}

}  // namespace quorvelt
