// The system's shared libraries through its dynamic loader (dlopen), each
// named by its soname only.
#pragma once

#include "dos/shared_library.h"

namespace quorvelt {

class PosixLibraries final : public SharedLibraries {
 public:
  Result<std::unique_ptr<SharedLibrary>, LibraryFailure> Open(std::string_view soname) override;
};

}  // namespace quorvelt
