// The file layer over real files on Windows (run under Wine in CI): share
// modes, the read-only attribute, the replacement, and the error table.
#include "dos/windows_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dos/dos_files.h"
#include "dos/error_table.h"

namespace quorvelt {
namespace {

class WindowsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"quorvelt-host-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    GetCurrentDirectoryW(MAX_PATH, old_);
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryW(old_);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring path = dir_ + L"\\" + found.cFileName;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveDirectoryW(path.c_str());
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(dir_.c_str());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::wstring dir_;
  wchar_t old_[MAX_PATH];
  WindowsHost host_;
};

TEST_F(WindowsHostTest, ErrorsComeFromOneTable) {
  const std::pair<DWORD, int16_t> cases[] = {{ERROR_FILE_NOT_FOUND, 53},
                                             {ERROR_PATH_NOT_FOUND, 76},
                                             {ERROR_TOO_MANY_OPEN_FILES, 78},
                                             {ERROR_ACCESS_DENIED, 75},
                                             {ERROR_INVALID_DRIVE, 77},
                                             {ERROR_SHARING_VIOLATION, 86},
                                             {ERROR_LOCK_VIOLATION, 85},
                                             {ERROR_DISK_FULL, 61},
                                             {ERROR_HANDLE_DISK_FULL, 61},
                                             {ERROR_WRITE_PROTECT, 70},
                                             {9999, 127}};
  for (const auto& [error, number] : cases) {
    EXPECT_EQ(DosFiles::NumberOf(FromWindowsError(error)), number) << error;
  }
}

TEST_F(WindowsHostTest, NamesSharingAndTheReadOnlyAttribute) {
  CreateDirectoryW(L"BLT", nullptr);
  Write("BLT\\STATS.BLT", "x");
  DosFiles files(host_);
  auto open_number = [&](const char* name, Access access) {
    return files.DosOpen(name, access, Sharing::Compatibility).status().number();
  };
  Result<DosHandle> h = files.DosOpen("blt\\stats.blt", Access::Read, Sharing::Compatibility);
  EXPECT_TRUE(h.ok());
  // A writer is refused while a compatibility reader has it; deny-none is not.
  EXPECT_EQ(open_number("BLT\\STATS.BLT", Access::Write), 86);
  EXPECT_TRUE(h->Close().ok());
  EXPECT_EQ(open_number("NONE.DAT", Access::Read), 53);
  EXPECT_EQ(open_number("NODIR\\X.DAT", Access::Read), 76);
  EXPECT_EQ(open_number("BLT", Access::Read), 75);
  // The read-only attribute refuses writers whoever runs, as on Linux.
  Write("RO.DAT", "keep");
  SetFileAttributesW(L"RO.DAT", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(open_number("RO.DAT", Access::Write), 75);
  EXPECT_EQ(files.DosCreateEmpty("RO.DAT").number(), 87);
  EXPECT_EQ(files.DosCopy("BLT\\STATS.BLT", "RO.DAT", std::string(100, ' ')).number(), 87);
  EXPECT_EQ(Read("RO.DAT"), "keep");
}

TEST_F(WindowsHostTest, RecordsAndTheReplacement) {
  DosFiles files(host_);
  EXPECT_TRUE(files.DosCreateEmpty("H.DAT").ok());
  Result<DosHandle> h = files.DosOpen("H.DAT", Access::Write, Sharing::Compatibility);
  EXPECT_TRUE(files.DosPutRecord(*h, "abcdefghij", 1, 10).ok());
  EXPECT_TRUE(files.DosPutRecord(*h, "KLMNOPQRST", 3, 10).ok());
  EXPECT_TRUE(h->Close().ok());
  EXPECT_EQ(Read("H.DAT"), std::string("abcdefghij") + std::string(10, '\0') + "KLMNOPQRST");
  Write("NEW", "new bulletin");
  Write("OLD.BLT", "old bulletin");
  EXPECT_TRUE(files.DosCopy("NEW", "OLD.BLT", std::string(100, ' ')).ok());
  EXPECT_EQ(Read("OLD.BLT"), "new bulletin");
  // A reader without delete sharing (the board showing it) fails the attempt.
  HANDLE board =
      CreateFileW(L"OLD.BLT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(board, INVALID_HANDLE_VALUE);
  Write("NEW", "newer");
  EXPECT_FALSE(files.DosCopy("NEW", "OLD.BLT", std::string(100, ' ')).ok());
  CloseHandle(board);
  EXPECT_EQ(Read("OLD.BLT"), "new bulletin");
  WIN32_FIND_DATAW found;
  HANDLE left = FindFirstFileW(L".quorvelt-*", &found);
  EXPECT_EQ(left, INVALID_HANDLE_VALUE) << "a temporary was left";
  if (left != INVALID_HANDLE_VALUE) FindClose(left);
  // One given up halfway leaves the bulletin as it was and no temporary.
  {
    Result<std::unique_ptr<HostReplacement>> replacement = host_.BeginReplace("OLD.BLT");
    ASSERT_TRUE(replacement.ok());
    EXPECT_EQ((*replacement)->Write("part of a bulletin"), HostError::kNone);
  }
  EXPECT_EQ(Read("OLD.BLT"), "new bulletin");
  left = FindFirstFileW(L".quorvelt-*", &found);
  EXPECT_EQ(left, INVALID_HANDLE_VALUE) << "a given-up temporary was left";
  if (left != INVALID_HANDLE_VALUE) FindClose(left);
  // A device takes the bulletin as a stream.
  EXPECT_TRUE(files.DosCopy("NEW", "NUL", std::string(100, ' ')).ok());
}

TEST_F(WindowsHostTest, TwoRunsTakeTurnsAtTheBoard) {
  EXPECT_EQ(host_.LockBoard(), HostError::kNone);
  WindowsHost second;
  EXPECT_EQ(second.LockBoard(), HostError::kSharing);
}

TEST_F(WindowsHostTest, DriveLettersAreMappedFoldersThatNamesNeverLeave) {
  CreateDirectoryW(L"srv", nullptr);
  CreateDirectoryW(L"srv\\PCB", nullptr);
  CreateDirectoryW(L"srv\\PCB\\MAIN", nullptr);
  Write("srv\\PCB\\STATS.DAT", "deep");
  Write("srv\\ROOT.DAT", "root");
  DriveMap drives;
  drives.roots['Q' - 'A'] = "srv";  // relative to the current directory, made full
  WindowsHost host(drives);
  DosFiles files(host);
  auto read = [&](const char* name) {
    Result<DosHandle> h = files.DosOpen(name, Access::Read, Sharing::Compatibility);
    if (!h.ok()) return "error " + std::to_string(h.status().number());
    std::string buffer(82, ' ');
    return std::string(files.DosReadLine(*h, buffer).value());
  };
  EXPECT_EQ(read("Q:\\PCB\\STATS.DAT"), "deep");
  EXPECT_EQ(read("q:pcb\\stats.dat"), "deep");
  EXPECT_EQ(read("Q:\\PCB\\..\\..\\..\\ROOT.DAT"), "root");
  EXPECT_EQ(read("\\\\server\\share\\X.DAT"), "error 73");
  EXPECT_EQ(read("//server/share/X.DAT"), "error 73");
  // A rooted name is on the mapped drive that holds the current directory.
  wchar_t here[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, here);
  ASSERT_TRUE(SetCurrentDirectoryW(L"srv\\PCB\\MAIN"));
  EXPECT_EQ(read("\\ROOT.DAT"), "root");
  EXPECT_EQ(read("..\\..\\..\\..\\PCB\\STATS.DAT"), "deep");
  SetCurrentDirectoryW(here);
  DeleteFileW(L"srv\\PCB\\STATS.DAT");
  DeleteFileW(L"srv\\ROOT.DAT");
  RemoveDirectoryW(L"srv\\PCB\\MAIN");
  RemoveDirectoryW(L"srv\\PCB");
}

// A failure is explained with the full name it was met on and, for a file
// not found, the first folder on its way that is missing; a name on no drive
// says why.
TEST_F(WindowsHostTest, ExplainsAFailureWithItsFullName) {
  CreateDirectoryW(L"srv", nullptr);
  CreateDirectoryW(L"srv\\PCB", nullptr);
  DriveMap drives;
  drives.roots['Q' - 'A'] = "srv";
  WindowsHost host(drives);
  const std::string here(dir_.begin(), dir_.end());  // the scratch folder's name is ASCII
  HostExplanation explained = host.Explain("Q:\\PCB\\MAIN\\X.DAT", HostError::kPathNotFound);
  EXPECT_EQ(explained.path, here + "\\srv\\PCB\\MAIN\\X.DAT");
  EXPECT_EQ(explained.reason, "Path not found (no folder " + here + "\\srv\\PCB\\MAIN)");
  explained = host.Explain("q:pcb\\x.dat", HostError::kNotFound);
  EXPECT_EQ(explained.path, here + "\\srv\\pcb\\x.dat");
  EXPECT_EQ(explained.reason, "");  // its folder is there: the DOS message says all
  explained = host.Explain("\\\\server\\share\\X.DAT", HostError::kNetworkName);
  EXPECT_EQ(explained.path, "\\\\server\\share\\X.DAT");
  EXPECT_EQ(explained.reason.rfind("a network name", 0), 0u) << explained.reason;
  RemoveDirectoryW(L"srv\\PCB");
}

}  // namespace
}  // namespace quorvelt
