/*
 * Gathers output in memory and passes it on in blocks, to standard output or to a replacement that
 * takes the target's place only at Commit. The order is Begin, then Write as often as needed, then
 * Commit. A refusal or host failure sets failed_, after which Write and Commit answer with the
 * bad-handle code instead of reaching the host.
 */
#include "dos/output_file.h"

#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/output_rules.h"

namespace quorvelt {

namespace {

// Upper bound on what pending_ holds between calls.
constexpr size_t kBlock = 128 * 1024;

}  // namespace

Status StandardStream::Write(std::string_view bytes) {
  return HostFailure(host_.WriteStandard(stream_, bytes));
}

std::string OutputFailureText(Status failure, bool standard_stream) {
  if (failure.ok()) return "";
  if (!standard_stream) return std::string(DosErrorText(failure.number()));
  // Standard output is the system's, not a DOS file: its reasons are the system's.
  switch (failure.cause()) {
    case HostError::kNoSpace:
      return "No space left on device";
    case HostError::kBrokenPipe:
      return "Broken pipe";
    case HostError::kIo:
      return "Input/output error";
    case HostError::kAccessDenied:
      return "Permission denied";
    case HostError::kBadHandle:
      return "Bad file descriptor";
    default:
      return std::string(DosErrorText(failure.number()));
  }
}

int WriteAskedText(std::string_view program, std::string_view text, TextOutput& out,
                   TextOutput& err) {
  const Status written = out.Write(text);
  if (written.ok()) return 0;
  // Checked before the message is built: a reader that went away gets its own exit status and no
  // text on `err`.
  if (ReaderGone(written)) return kStatusBrokenPipe;
  (void)err.Write(std::string(program) + ": standard output: " + OutputFailureText(written, true) +
                  "\n");
  return 1;
}

OutputFile::OutputFile(Host& host, std::string name) : host_(host), name_(std::move(name)) {}

OutputFile::~OutputFile() = default;

Status OutputFile::Begin(const std::vector<std::string>& never) {
  begun_ = true;
  // Standard output skips the file rules, so `never` is not consulted and no replacement exists;
  // later steps must test for it before using replacement_.
  if (ToStandardOutput()) return {};
  auto refuse = [this](Status refusal) {
    failed_ = true;
    return refusal;
  };
  BegunOutput begun = BeginOutput(host_, name_, never);
  if (begun.refusal != OutputRefusal::kNone) return refuse(RefusalFailure(begun.refusal));
  if (!begun.replacement.ok()) return refuse(begun.replacement.status());
  replacement_ = std::move(begun.replacement).value();
  return {};
}

Status OutputFile::Send(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Blocks already sent to standard output cannot be taken back, whereas a replacement's blocks
  // stay invisible until the rename.
  HostError error = ToStandardOutput() ? host_.WriteStandard(HostStream::kOutput, bytes)
                                       : replacement_->Write(bytes);
  if (error == HostError::kNone) return {};
  failed_ = true;
  replacement_.reset();  // the temporary goes; the old file stays
  return HostFailure(error);
}

Status OutputFile::Flush() {
  Status result = Send(pending_);
  pending_.clear();
  return result;
}

Status OutputFile::Write(std::string_view bytes) {
  if (!begun_ || failed_) return DosFiles::CodeFailure(kCodeBadHandle);
  // An exactly full block still waits. With 100 KB pending, 50 KB more would make 150 KB, over the
  // 128 KB limit, so the 100 KB are flushed and the 50 KB become the new pending bytes.
  if (pending_.size() + bytes.size() <= kBlock) {
    pending_.append(bytes);
    return {};
  }
  if (Status result = Flush(); !result.ok()) return result;
  // Pending bytes went out just above, so sending a large piece directly keeps the order and saves
  // a copy.
  if (bytes.size() >= kBlock) return Send(bytes);
  pending_.append(bytes);
  return {};
}

Status OutputFile::Commit() {
  if (!begun_ || failed_) return DosFiles::CodeFailure(kCodeBadHandle);
  if (Status result = Flush(); !result.ok()) return result;
  if (ToStandardOutput()) return {};
  // No source file stands behind these bytes, so -1 means there is no modification time to carry
  // over.
  HostError error = replacement_->Commit(-1);
  // Dropped on success and failure alike: the host holds termination signals until the replacement
  // is gone, and an uncommitted one removes its temporary as it goes.
  replacement_.reset();
  if (error == HostError::kNone) return {};
  failed_ = true;
  return HostFailure(error);
}

Status WriteOutput(Host& host, const std::string& name, std::string_view bytes,
                   const std::vector<std::string>& never) {
  // An early return below destroys this object uncommitted, which leaves the old file in place.
  OutputFile output(host, name);
  if (Status result = output.Begin(never); !result.ok()) return result;
  if (Status result = output.Write(bytes); !result.ok()) return result;
  return output.Commit();
}

}  // namespace quorvelt
