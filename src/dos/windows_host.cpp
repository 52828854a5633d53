#include "dos/windows_host.h"

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <random>
#include <string>
#include <utility>

#include "dos/board_user.h"
#include "dos/broken_pipe.h"
#include "dos/error_table.h"
#include "dos/standard_streams.h"

namespace quorvelt {

namespace {

constexpr int kFirstFd = 100;

// The one table from Windows error numbers to host failures. Windows keeps
// DOS's numbers for files, so most rows are DOS's own.
struct WindowsToHost {
  DWORD error;
  HostError host;
};
constexpr WindowsToHost kWindowsErrors[] = {
    {ERROR_FILE_NOT_FOUND, HostError::kNotFound},           // 2
    {ERROR_PATH_NOT_FOUND, HostError::kPathNotFound},       // 3
    {ERROR_TOO_MANY_OPEN_FILES, HostError::kTooManyOpen},   // 4
    {ERROR_ACCESS_DENIED, HostError::kAccessDenied},        // 5
    {ERROR_INVALID_HANDLE, HostError::kBadHandle},          // 6
    {ERROR_INVALID_DRIVE, HostError::kInvalidDrive},        // 15
    {ERROR_NOT_SAME_DEVICE, HostError::kCrossDevice},       // 17
    {ERROR_WRITE_PROTECT, HostError::kReadOnlyFs},          // 19
    {ERROR_NOT_READY, HostError::kNoDevice},                // 21
    {ERROR_CRC, HostError::kIo},                            // 23
    {ERROR_SHARING_VIOLATION, HostError::kSharing},         // 32
    {ERROR_LOCK_VIOLATION, HostError::kLockViolation},      // 33
    {ERROR_HANDLE_DISK_FULL, HostError::kNoSpace},          // 39
    {ERROR_FILE_EXISTS, HostError::kAccessDenied},          // 80
    {ERROR_CANNOT_MAKE, HostError::kOther},                 // 82: the directory is full
    {ERROR_DISK_FULL, HostError::kNoSpace},                 // 112
    {ERROR_INVALID_NAME, HostError::kPathNotFound},         // 123
    {ERROR_DIR_NOT_EMPTY, HostError::kAccessDenied},        // 145
    {ERROR_FILENAME_EXCED_RANGE, HostError::kNameTooLong},  // 206
    {ERROR_DIRECTORY, HostError::kPathNotFound},  // 267: a file where a directory was meant
    {ERROR_CANT_RESOLVE_FILENAME, HostError::kPathNotFound},  // 1921: a loop of links
    {ERROR_IO_DEVICE, HostError::kIo},                        // 1117
    {ERROR_BROKEN_PIPE, HostError::kBrokenPipe},              // 109
    {ERROR_NO_DATA, HostError::kBrokenPipe},                  // 232: the pipe is being closed
};

std::wstring Wide(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return {};
  // Code page 437 names, as a DOS program's.
  int n = MultiByteToWideChar(437, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(437, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

// Back to code page 437, as the drive map's names are.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(437, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(437, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring ParentOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\:");
  if (slash == std::wstring::npos) return L".";
  if (path[slash] == L':') return path.substr(0, slash + 1);
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

HostError LastError() { return FromWindowsError(GetLastError()); }

// The read-only attribute refuses writers, as DOS does, whoever runs.
bool ReadOnlyAttribute(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Share modes for the sharing modes: deny-none shares everything; readers
// under the other modes share reading only, and so do writers, so a reader
// and a writer of one file exclude each other as the locks do on Linux. The
// compatibility mode is taken as deny-write: DOS lets compatibility readers
// share with each other, and no program of ours writes while another reads.
DWORD ShareFor(HostLock lock) {
  return lock == HostLock::kNone ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                 : FILE_SHARE_READ;
}

// The console's control handler is called by the system on a thread of its
// own, with no argument, so what it needs cannot live in a host: these two
// are the process's one piece of shared state, standing for what the
// signal mask keeps on POSIX (held events, and whether one came meanwhile).
std::atomic<int> g_signal_holds{0};
std::atomic<bool> g_signal_waiting{false};

// Ctrl-C, Ctrl-Break or a closed console while file work must finish whole:
// it waits, then the process ends as it would have.
BOOL WINAPI HoldControl(DWORD event) {
  if (g_signal_holds.load() == 0) return FALSE;
  g_signal_waiting = true;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // A closed console gives a few seconds: use them to finish.
  for (int waited = 0; waited < 400 && g_signal_holds.load() > 0; ++waited) Sleep(10);
  return FALSE;
}

class WindowsReplacement final : public HostReplacement {
 public:
  WindowsReplacement(WindowsHost& host, HANDLE handle, std::wstring temp, std::wstring target)
      : host_(host), handle_(handle), temp_(std::move(temp)), target_(std::move(target)) {}
  ~WindowsReplacement() override {
    handle_.Reset();  // before the temporary can be removed
    if (!committed_ && !temp_.empty()) DeleteFileW(temp_.c_str());
    host_.ReleaseSignals();
  }
  WindowsReplacement(const WindowsReplacement&) = delete;
  WindowsReplacement& operator=(const WindowsReplacement&) = delete;

  HostError CopyFrom(int from) override {
    std::vector<char> block(1 << 20);
    int64_t at = 0;
    for (;;) {
      size_t got = 0;
      HostError error = host_.ReadAt(from, at, block.data(), block.size(), &got);
      if (error != HostError::kNone) return error;
      if (got == 0) return HostError::kNone;
      error = Put(block.data(), got);
      if (error != HostError::kNone) return error;
      at += static_cast<int64_t>(got);
    }
  }
  HostError Write(std::string_view bytes) override { return Put(bytes.data(), bytes.size()); }
  HostError Commit(int from) override {
    if (temp_.empty()) {  // a device, written as a stream
      committed_ = true;
      return HostError::kNone;
    }
    HANDLE source = host_.HandleOf(from);
    FILETIME written;
    if (source != INVALID_HANDLE_VALUE && GetFileTime(source, nullptr, nullptr, &written)) {
      SetFileTime(handle_.get(), nullptr, nullptr, &written);
    }
    if (!FlushFileBuffers(handle_.get())) return LastError();
    handle_.Reset();
    if (!MoveFileExW(temp_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError();
    }
    committed_ = true;
    return HostError::kNone;
  }

 private:
  HostError Put(const char* data, size_t size) {
    while (size > 0) {
      DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size), done = 0;
      if (!WriteFile(handle_.get(), data, chunk, &done, nullptr)) return LastError();
      if (done == 0) return HostError::kNoSpace;
      data += done;
      size -= done;
    }
    return HostError::kNone;
  }

  WindowsHost& host_;
  WindowsHandle handle_;
  std::wstring temp_;  // empty for a device
  std::wstring target_;
  bool committed_ = false;
};

// Removes the temporaries of killed runs: a live one is open without delete
// sharing, so it cannot be removed.
void RemoveStaleTemporaries(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\.quorvelt-??????").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    DeleteFileW((dir + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

HostError FromWindowsError(DWORD error) {
  if (error == ERROR_SUCCESS) return HostError::kNone;
  for (const WindowsToHost& row : kWindowsErrors) {
    if (row.error == error) return row.host;
  }
  return HostError::kOther;
}

WindowsHost::WindowsHost(DriveMap drives) : drives_(std::move(drives)) {
  SetConsoleCtrlHandler(HoldControl, TRUE);
  // Full names, so that the one holding the current directory is found.
  for (std::string& root : drives_.roots) {
    if (root.empty()) continue;
    wchar_t full[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(Wide(root).c_str(), MAX_PATH * 2, full, nullptr);
    if (n > 0 && n < MAX_PATH * 2) root = Narrow(full);
  }
}

HostError WindowsHost::Resolve(std::string_view name, std::wstring* path) const {
  std::string current_dir;
  wchar_t here[MAX_PATH * 2];
  DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, here);
  if (n > 0 && n < MAX_PATH * 2) current_dir = Narrow(here);
  std::string mapped;
  if (HostError e = MapDosName(name, drives_, current_dir, HostNames::kWindows, &mapped);
      e != HostError::kNone) {
    return e;
  }
  *path = Wide(mapped);
  return HostError::kNone;
}

// The handles close themselves.
WindowsHost::~WindowsHost() = default;

int WindowsHost::Adopt(HANDLE handle) {
  for (size_t i = 0; i < handles_.size(); ++i) {
    if (!handles_[i]) {
      handles_[i] = WindowsHandle(handle);
      return static_cast<int>(i) + kFirstFd;
    }
  }
  handles_.emplace_back(handle);
  return static_cast<int>(handles_.size()) - 1 + kFirstFd;
}

HANDLE WindowsHost::HandleOf(int fd) const {
  int i = fd - kFirstFd;
  if (i < 0 || i >= static_cast<int>(handles_.size())) return INVALID_HANDLE_VALUE;
  return handles_[static_cast<size_t>(i)].get();
}

HostError WindowsHost::Open(std::string_view name, HostAccess access, HostLock lock, HostLinks,
                            int* fd) {
  std::wstring path;
  if (HostError e = Resolve(name, &path); e != HostError::kNone) return e;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return HostError::kAccessDenied;
  }
  if (access != HostAccess::kRead && ReadOnlyAttribute(path)) return HostError::kAccessDenied;
  DWORD desired = access == HostAccess::kRead    ? GENERIC_READ
                  : access == HostAccess::kWrite ? GENERIC_WRITE
                                                 : GENERIC_READ | GENERIC_WRITE;
  HANDLE h = CreateFileW(path.c_str(), desired, ShareFor(lock), nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  *fd = Adopt(h);
  return HostError::kNone;
}

// NTFS writes a new file's entry through its own log: the host asks nothing
// more for it, whatever `entry` says.
HostError WindowsHost::Create(std::string_view name, HostLinks links, HostEntry, int* fd) {
  std::wstring path;
  if (HostError e = Resolve(name, &path); e != HostError::kNone) return e;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return HostError::kAccessDenied;
  }
  if (links == HostLinks::kRefuse && attributes != INVALID_FILE_ATTRIBUTES &&
      !DeleteFileW(path.c_str())) {
    return LastError();
  }
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         links == HostLinks::kRefuse ? CREATE_NEW : CREATE_ALWAYS,
                         FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  *fd = Adopt(h);
  return HostError::kNone;
}

HostError WindowsHost::Close(int fd) {
  if (HandleOf(fd) == INVALID_HANDLE_VALUE) return HostError::kBadHandle;
  HANDLE h = handles_[static_cast<size_t>(fd - kFirstFd)].Release();
  return CloseHandle(h) ? HostError::kNone : LastError();
}

HostError WindowsHost::ReadAt(int fd, int64_t offset, char* data, size_t size, size_t* got) {
  *got = 0;
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return HostError::kBadHandle;
  const bool seekable = GetFileType(h) == FILE_TYPE_DISK;
  while (*got < size) {
    OVERLAPPED at = {};
    const int64_t where = offset + static_cast<int64_t>(*got);
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD chunk = size - *got > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size - *got), done = 0;
    if (!ReadFile(h, data + *got, chunk, &done, seekable ? &at : nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      return FromWindowsError(error);
    }
    if (done == 0) break;
    *got += done;
  }
  return HostError::kNone;
}

HostError WindowsHost::WriteAt(int fd, int64_t offset, const char* data, size_t size, size_t* put) {
  *put = 0;
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return HostError::kBadHandle;
  const bool seekable = GetFileType(h) == FILE_TYPE_DISK;
  while (*put < size) {
    OVERLAPPED at = {};
    const int64_t where = offset + static_cast<int64_t>(*put);
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD chunk = size - *put > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size - *put), done = 0;
    if (!WriteFile(h, data + *put, chunk, &done, seekable ? &at : nullptr)) return LastError();
    if (done == 0) return HostError::kNoSpace;
    *put += done;
  }
  return HostError::kNone;
}

HostError WindowsHost::Size(int fd, int64_t* size) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return HostError::kBadHandle;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    *size = 0;
    return HostError::kNone;
  }
  LARGE_INTEGER n;
  if (!GetFileSizeEx(h, &n)) return LastError();
  *size = n.QuadPart;
  return HostError::kNone;
}

HostError WindowsHost::Sync(int fd) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return HostError::kBadHandle;
  return FlushFileBuffers(h) || GetFileType(h) != FILE_TYPE_DISK ? HostError::kNone : LastError();
}

HostError WindowsHost::Truncate(int fd, int64_t size) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return HostError::kBadHandle;
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) ? HostError::kNone
                                                                            : LastError();
}

HostError WindowsHost::Info(std::string_view name, HostFileInfo* info) {
  *info = {};
  std::wstring path;
  if (HostError e = Resolve(name, &path); e != HostError::kNone) return e;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  info->exists = true;
  info->is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info->regular = !info->is_directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  return HostError::kNone;
}

HostError WindowsHost::WriteStandard(HostStream stream, std::string_view bytes) {
  HANDLE h = GetStdHandle(stream == HostStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return HostError::kBadHandle;
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), chunk, &done, nullptr)) return LastError();
    if (done == 0) return HostError::kNoSpace;
    bytes.remove_prefix(done);
  }
  return HostError::kNone;
}

HostError WindowsHost::Remove(std::string_view name) {
  std::wstring path;
  if (HostError e = Resolve(name, &path); e != HostError::kNone) return e;
  return DeleteFileW(path.c_str()) ? HostError::kNone : LastError();
}

HostError WindowsHost::SameFile(std::string_view a, std::string_view b, bool* same) {
  *same = false;
  auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION* id) {
    WindowsHandle h(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h && GetFileInformationByHandle(h.get(), id) != 0;
  };
  std::wstring pa, pb;
  if (HostError e = Resolve(a, &pa); e != HostError::kNone) return e;
  if (HostError e = Resolve(b, &pb); e != HostError::kNone) return e;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  const bool has_a = identity(pa, &ia), has_b = identity(pb, &ib);
  if (has_a && has_b) {
    *same = ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
            ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    return HostError::kNone;
  }
  if (has_a != has_b) return HostError::kNone;
  // Neither is there yet: one full name, whatever the letter case.
  wchar_t fa[MAX_PATH * 2], fb[MAX_PATH * 2];
  if (GetFullPathNameW(pa.c_str(), MAX_PATH * 2, fa, nullptr) == 0 ||
      GetFullPathNameW(pb.c_str(), MAX_PATH * 2, fb, nullptr) == 0) {
    return HostError::kNone;
  }
  *same = _wcsicmp(fa, fb) == 0;
  return HostError::kNone;
}

Result<std::unique_ptr<HostReplacement>> WindowsHost::BeginReplace(std::string_view name) {
  std::wstring target;
  if (HostError e = Resolve(name, &target); e != HostError::kNone) return HostFailure(e);
  // A device (NUL, a printer port) takes the bulletin as a stream.
  WindowsHandle probe(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  if (probe) {
    if (GetFileType(probe.get()) == FILE_TYPE_CHAR) {
      HoldSignals();
      return std::make_unique<WindowsReplacement>(*this, probe.Release(), std::wstring(), target);
    }
    probe.Reset();
  } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
    return HostFailure(HostError::kSharing);  // the board has it open: the attempts are for this
  }
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return HostFailure(HostError::kAccessDenied);
  }
  const std::wstring dir = ParentOf(target);
  DWORD dir_attributes = GetFileAttributesW(dir.c_str());
  if (dir_attributes == INVALID_FILE_ATTRIBUTES ||
      (dir_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return HostFailure(HostError::kPathNotFound);
  }
  HoldSignals();
  RemoveStaleTemporaries(dir);
  std::random_device seed;
  std::mt19937 random(seed());
  const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::wstring temp = dir + L"\\.quorvelt-";
    for (int i = 0; i < 6; ++i) temp += letters[random() % 36];
    // No delete sharing: a run's live temporary cannot be swept by another.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      return std::make_unique<WindowsReplacement>(*this, h, temp, target);
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  const HostError error = LastError();
  ReleaseSignals();
  return HostFailure(error);
}

HostError WindowsHost::LockBoard() {
  if (board_lock_) return HostError::kNone;
  // A lock on a directory handle fails under Wine: a lock file stands for
  // it, gone when the last run that has it open ends.
  WindowsHandle h(CreateFileW(L".quorvelt-board.lock", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr));
  if (!h) return LastError();
  OVERLAPPED whole = {};
  if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? HostError::kSharing
                                                                      : FromWindowsError(error);
  }
  board_lock_ = std::move(h);
  return HostError::kNone;
}

HostExplanation WindowsHost::Explain(std::string_view name, HostError error) {
  HostExplanation out{std::string(name), ""};
  std::wstring path;
  if (HostError e = Resolve(name, &path); e != HostError::kNone) {
    out.reason = UnmappedReason(name, e);
    return out;
  }
  wchar_t full[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 2) return out;
  out.path = Narrow(full);
  if (error != HostError::kNotFound && error != HostError::kPathNotFound) return out;
  // The first folder on the way that is not there, as the POSIX host says it.
  std::wstring folder = ParentOf(full), missing;
  while (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    missing = folder;
    const std::wstring up = ParentOf(folder);
    if (up == folder) break;
    folder = up;
  }
  if (!missing.empty()) {
    out.reason = std::string(DosErrorText(HostFailure(error).number())) + " (no folder " +
                 Narrow(missing) + ")";
  }
  return out;
}

unsigned WindowsHost::UsableCpus() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  unsigned cpus = 0;
  for (; process != 0; process &= process - 1) ++cpus;
  return cpus > 0 ? cpus : 1;
}

void WindowsHost::HoldSignals() { ++g_signal_holds; }

void WindowsHost::ReleaseSignals() {
  if (g_signal_holds.load() == 0) return;
  if (--g_signal_holds == 0 && g_signal_waiting.load()) ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Windows has no root to step down from: a scheduled task already runs as
// the account it was given.
BoardUser WorkAsBoardUser(std::string_view) { return {}; }

BoardUser EnterAsBoardUser(std::string_view folder, const LookedAt&) {
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  if (SetCurrentDirectoryA(path.c_str())) return {};
  BoardUser result;
  result.failed = true;
  result.problem =
      "cannot enter " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
  return result;
}

// A closed pipe is already a failed write here, and there is no signal to
// end by: the status says it.
void TakeBrokenPipeAsFailure() {}
// A closed standard handle is no number a file opened later takes.
void HoldStandardStreams() {}
int EndAsBrokenPipe(int status) { return status; }

}  // namespace quorvelt
