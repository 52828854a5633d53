// The system's libraries as a test wants them: the real ones, one missing
// altogether, or one lacking some of its functions; and which were asked for.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "dos/posix_libraries.h"

namespace quorvelt {

class FakeLibraries final : public SharedLibraries {
 public:
  std::vector<std::string> opened;  // every soname asked for, in order
  std::set<std::string> missing;    // sonames that fail as not installed
  std::set<std::string> hidden;     // functions no library has

  Result<std::unique_ptr<SharedLibrary>, LibraryFailure> Open(std::string_view soname) override {
    opened.emplace_back(soname);
    if (missing.contains(std::string(soname))) {
      return LibraryFailure{LibraryFailure::Reason::kNotLoaded, std::string(soname),
                            std::string(soname) + ": not here"};
    }
    Result<std::unique_ptr<SharedLibrary>, LibraryFailure> real = system_.Open(soname);
    if (!real.ok()) return real.status();
    return std::unique_ptr<SharedLibrary>(
        std::make_unique<Hiding>(std::move(real).value(), hidden));
  }

 private:
  class Hiding final : public SharedLibrary {
   public:
    Hiding(std::unique_ptr<SharedLibrary> real, const std::set<std::string>& hidden)
        : real_(std::move(real)), hidden_(hidden) {}
    void* Find(const char* name) override {
      return hidden_.contains(name) ? nullptr : real_->Find(name);
    }

   private:
    std::unique_ptr<SharedLibrary> real_;
    std::set<std::string> hidden_;
  };
  PosixLibraries system_;
};

}  // namespace quorvelt
