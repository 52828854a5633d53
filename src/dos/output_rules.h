// The rules that refuse an output before a byte of it is written, one set
// for every output of every program: quorvelt's bulletin and work file and
// each companion's files. Each program turns a refusal into its own text.
//
//   own file:   one of the files it must never be (the board's, the
//               program's inputs): the same file on disk, whatever the
//               name, letter case or link
//   read-only:  the read-only attribute, honoured even where the host would
//               let the owner replace the file anyway (root)
//   the host's: its replacement refuses a file another process locks, a
//               FIFO, socket or directory, a missing folder
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"

namespace quorvelt {

enum class OutputRefusal : uint8_t { kNone, kOwnFile, kReadOnly };

// True when `name` is one of `never`. A name that cannot be resolved is no
// file this one could be; a fault of this one's own name is left for its
// replacement to tell.
bool IsOneOfFiles(Host& host, std::string_view name, const std::vector<std::string>& never);

// True when `name` is an existing file (not a directory) marked read-only.
bool IsReadOnlyFile(Host& host, std::string_view name);

// The first of the rules above that `name` breaks, before anything is begun
// (what a dry run would be told).
OutputRefusal RefusalOf(Host& host, std::string_view name, const std::vector<std::string>& never);

// The failure a refusal is told with: "Access denied" for an own file,
// "Read-only conflict"; success for none.
Status RefusalFailure(OutputRefusal refusal);

// An output by the rules above, in their order: refused, or not refused and
// then its replacement begun or the host's reason it could not begin. The
// replacement asks again of what it opened whether it is one of `never`, or
// of `checked`: files the caller checked the name against before by itself
// (quorvelt's own, at the run's start), which are not looked at here first.
struct BegunOutput {
  OutputRefusal refusal = OutputRefusal::kNone;
  Result<std::unique_ptr<HostReplacement>> replacement;
};
BegunOutput BeginOutput(Host& host, std::string_view name, const std::vector<std::string>& never,
                        const std::vector<std::string>& checked = {});

}  // namespace quorvelt
