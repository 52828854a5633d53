// The Windows host: DOS names through the drive map every host shares
// (MapDosName), then as Windows resolves them (letter case and backslashes
// are its own), share modes for the sharing modes, and the one table that
// turns GetLastError into a host failure.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/host.h"
#include "dos/windows_handle.h"

namespace quorvelt {

// The host failure a Windows error number stands for; file errors are DOS's.
HostError FromWindowsError(DWORD error);

class WindowsHost final : public Host {
 public:
  // Drive letters the map names stand for host folders, as on POSIX; the
  // others are Windows's own drives.
  explicit WindowsHost(DriveMap drives = {});
  ~WindowsHost() override;
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  HostError Open(std::string_view name, HostAccess access, HostLock lock, HostLinks links,
                 int* fd) override;
  HostError Create(std::string_view name, HostLinks links, HostEntry entry, int* fd) override;
  HostError Close(int fd) override;
  HostError ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) override;
  HostError WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) override;
  HostError Size(int fd, int64_t* size) override;
  HostError Sync(int fd) override;
  HostError Truncate(int fd, int64_t size) override;
  HostError Info(std::string_view name, HostFileInfo* info) override;
  HostError Remove(std::string_view name) override;
  HostError SameFile(std::string_view a, std::string_view b, bool* same) override;
  Result<std::unique_ptr<HostReplacement>> BeginReplace(std::string_view name) override;
  HostError WriteStandard(HostStream stream, std::string_view bytes) override;
  HostError LockBoard() override;
  unsigned UsableCpus() override;
  // The full name the failure was met on, and for a file or folder not
  // found the first folder on its way that is missing; a name on no drive
  // says why.
  HostExplanation Explain(std::string_view name, HostError error) override;
  void HoldSignals() override;
  void ReleaseSignals() override;

  // The handle behind a descriptor of this host; INVALID_HANDLE_VALUE when none.
  HANDLE HandleOf(int fd) const;
  int Adopt(HANDLE handle);

 private:
  // The host name of a DOS name, through the drive map (MapDosName).
  HostError Resolve(std::string_view name, std::wstring* path) const;

  DriveMap drives_;
  std::vector<WindowsHandle> handles_;  // index + kFirstFd is the descriptor
  WindowsHandle board_lock_;
};

}  // namespace quorvelt
