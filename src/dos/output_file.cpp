#include "dos/output_file.h"

#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/output_rules.h"

namespace quorvelt {

namespace {

constexpr size_t kBlock = 128 * 1024;

}  // namespace

OutputResult StandardStream::Write(std::string_view bytes) {
  const HostError error = host_.WriteStandard(stream_, bytes);
  return error == HostError::kNone ? OutputResult::Done() : OutputResult::Stream(error);
}

std::string OutputResult::Text() const {
  if (number_ != 0) return std::string(DosErrorText(number_));
  // Standard output is the system's, not a DOS file: its reasons are the system's.
  switch (stream_) {
    case HostError::kNone:
      return "";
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
      return std::string(DosErrorText(DosFiles::NumberOf(stream_)));
  }
}

OutputFile::OutputFile(Host& host, std::string name) : host_(host), name_(std::move(name)) {}

OutputFile::~OutputFile() = default;

OutputResult OutputFile::Begin(const std::vector<std::string>& never) {
  begun_ = true;
  if (ToStandardOutput()) return OutputResult::Done();
  auto refuse = [this](int16_t number) {
    failed_ = true;
    return OutputResult::File(number);
  };
  BegunOutput begun = BeginOutput(host_, name_, never);
  if (begun.refusal != OutputRefusal::kNone) return refuse(RefusalNumber(begun.refusal));
  if (!begun.replacement.ok()) return refuse(begun.replacement.status().number());
  replacement_ = std::move(begun.replacement).value();
  return OutputResult::Done();
}

OutputResult OutputFile::Send(std::string_view bytes) {
  if (bytes.empty()) return OutputResult::Done();
  HostError error = ToStandardOutput() ? host_.WriteStandard(HostStream::kOutput, bytes)
                                       : replacement_->Write(bytes);
  if (error == HostError::kNone) return OutputResult::Done();
  failed_ = true;
  replacement_.reset();  // the temporary goes; the old file stays
  return ToStandardOutput() ? OutputResult::Stream(error)
                            : OutputResult::File(DosFiles::NumberOf(error));
}

OutputResult OutputFile::Flush() {
  OutputResult result = Send(pending_);
  pending_.clear();
  return result;
}

OutputResult OutputFile::Write(std::string_view bytes) {
  if (!begun_ || failed_) return OutputResult::File(CodeToNumber(kCodeBadHandle));
  if (pending_.size() + bytes.size() <= kBlock) {
    pending_.append(bytes);
    return OutputResult::Done();
  }
  if (OutputResult result = Flush(); !result.ok()) return result;
  if (bytes.size() >= kBlock) return Send(bytes);
  pending_.append(bytes);
  return OutputResult::Done();
}

OutputResult OutputFile::Commit() {
  if (!begun_ || failed_) return OutputResult::File(CodeToNumber(kCodeBadHandle));
  if (OutputResult result = Flush(); !result.ok()) return result;
  if (ToStandardOutput()) return OutputResult::Done();
  HostError error = replacement_->Commit(-1);
  replacement_.reset();
  if (error == HostError::kNone) return OutputResult::Done();
  failed_ = true;
  return OutputResult::File(DosFiles::NumberOf(error));
}

OutputResult WriteOutput(Host& host, const std::string& name, std::string_view bytes,
                         const std::vector<std::string>& never) {
  OutputFile output(host, name);
  if (OutputResult result = output.Begin(never); !result.ok()) return result;
  if (OutputResult result = output.Write(bytes); !result.ok()) return result;
  return output.Commit();
}

}  // namespace quorvelt
