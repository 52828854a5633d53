/*
 * Decides whether an output may be written, then begins its replacement. BeginOutput runs the
 * checks in RefusalOf first and asks the host only when none refuses.
 */
#include "dos/output_rules.h"

#include "dos/error_table.h"

namespace quorvelt {

bool IsOneOfFiles(Host& host, std::string_view name, const std::vector<std::string>& never) {
  return host.SameAsAny(name, never);
}

bool IsReadOnlyFile(Host& host, std::string_view name) {
  HostFileInfo info;
  // A failed lookup counts as not read-only, leaving the replacement to report the reason.
  return host.Info(name, &info) == HostError::kNone && info.exists && !info.is_directory &&
         info.read_only;
}

OutputRefusal RefusalOf(Host& host, std::string_view name, const std::vector<std::string>& never) {
  // Identity comes first: an own file that is also read-only is told as "Access denied".
  if (IsOneOfFiles(host, name, never)) return OutputRefusal::kOwnFile;
  if (IsReadOnlyFile(host, name)) return OutputRefusal::kReadOnly;
  return OutputRefusal::kNone;
}

Status RefusalFailure(OutputRefusal refusal) {
  switch (refusal) {
    case OutputRefusal::kOwnFile:
      return Status::Failure(CodeToNumber(kCodeAccessDenied));
    case OutputRefusal::kReadOnly:
      return Status::Failure(CodeToNumber(kCodeReadOnly));
    case OutputRefusal::kNone:
      break;
  }
  return {};
}

BegunOutput BeginOutput(Host& host, std::string_view name, const std::vector<std::string>& never,
                        const std::vector<std::string>& checked) {
  // When refused, `replacement` is never begun, so callers must look at `refusal` first.
  BegunOutput begun;
  begun.refusal = RefusalOf(host, name, never);
  if (begun.refusal == OutputRefusal::kNone) {
    // Asked again of what is replaced: the name may have changed since.
    std::vector<std::string> apart = never;
    // The `checked` names join only here; RefusalOf did not look at them.
    apart.insert(apart.end(), checked.begin(), checked.end());
    begun.replacement = host.BeginReplaceApartFrom(name, apart);
  }
  return begun;
}

}  // namespace quorvelt
