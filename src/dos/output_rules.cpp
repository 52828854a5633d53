#include "dos/output_rules.h"

namespace quorvelt {

bool IsOneOfFiles(Host& host, std::string_view name, const std::vector<std::string>& never) {
  for (const std::string& own : never) {
    bool same = false;
    if (host.SameFile(name, own, &same) == HostError::kNone && same) return true;
  }
  return false;
}

bool IsReadOnlyFile(Host& host, std::string_view name) {
  HostFileInfo info;
  return host.Info(name, &info) == HostError::kNone && info.exists && !info.is_directory &&
         info.read_only;
}

BegunOutput BeginOutput(Host& host, std::string_view name, const std::vector<std::string>& never) {
  BegunOutput begun;
  if (IsOneOfFiles(host, name, never)) {
    begun.refusal = OutputRefusal::kOwnFile;
  } else if (IsReadOnlyFile(host, name)) {
    begun.refusal = OutputRefusal::kReadOnly;
  } else {
    begun.replacement = host.BeginReplace(name);
  }
  return begun;
}

}  // namespace quorvelt
