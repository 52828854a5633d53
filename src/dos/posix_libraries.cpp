#include "dos/posix_libraries.h"

#include <dlfcn.h>

namespace quorvelt {

namespace {

class PosixLibrary final : public SharedLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  PosixLibrary(const PosixLibrary&) = delete;
  PosixLibrary& operator=(const PosixLibrary&) = delete;
  // Loaded with RTLD_NODELETE: the close lets go of the handle, never the
  // code, whose threads or handlers the library may have left behind.
  ~PosixLibrary() override { dlclose(handle_); }
  void* Find(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

Result<std::unique_ptr<SharedLibrary>, LibraryFailure> PosixLibraries::Open(
    std::string_view soname) {
  const std::string name(soname);
  if (!IsSoname(name)) return LibraryFailure{LibraryFailure::Reason::kNotAName, name, ""};
  // Every symbol bound now (as -z now binds the program's), kept to itself.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* words = dlerror();
    return LibraryFailure{LibraryFailure::Reason::kNotLoaded, name, words != nullptr ? words : ""};
  }
  return std::unique_ptr<SharedLibrary>(std::make_unique<PosixLibrary>(handle));
}

}  // namespace quorvelt
