#include "dos/dos_names.h"

#include <gtest/gtest.h>

namespace quorvelt {
namespace {

TEST(DosNames, DosNamesNeverLeaveTheirDrive) {
  DriveMap posix;
  posix.roots['C' - 'A'] = "/srv/bbs";
  posix.roots['D' - 'A'] = "/srv/bbs/PCB/";  // nested in C: the deeper one is current
  DriveMap windows;
  windows.roots['C' - 'A'] = "D:\\BBS";
  constexpr HostNames kPosix = HostNames::kPosix, kWindows = HostNames::kWindows;
  struct Case {
    const char* name;
    const char* current_dir;
    HostNames host;
    HostError error;
    const char* path;
  } cases[] = {
      // A mapped drive: ".." stops at its folder.
      {"C:\\PCB\\GEN\\X.BLT", "/home/sysop", kPosix, HostError::kNone, "/srv/bbs/PCB/GEN/X.BLT"},
      {"C:\\PCB\\..\\..\\elsewhere\\X.BLT", "/home/sysop", kPosix, HostError::kNone,
       "/srv/bbs/elsewhere/X.BLT"},
      {"c:..\\..\\X", "/home/sysop", kPosix, HostError::kNone, "/srv/bbs/X"},
      {"C:pcb\\.\\x", "/home/sysop", kPosix, HostError::kNone, "/srv/bbs/pcb/x"},
      {"C:\\", "/home/sysop", kPosix, HostError::kNone, "/srv/bbs"},
      {"D:\\..\\X", "/home/sysop", kPosix, HostError::kNone, "/srv/bbs/PCB/X"},
      {"E:\\X", "/srv/bbs", kPosix, HostError::kInvalidDrive, ""},
      // A rooted name is on the current drive, the deepest that holds the
      // current directory; on none, it stays the host's.
      {"\\X12.BLT", "/srv/bbs/MAIN", kPosix, HostError::kNone, "/srv/bbs/X12.BLT"},
      {"\\X12.BLT", "/srv/bbs", kPosix, HostError::kNone, "/srv/bbs/X12.BLT"},
      {"\\X12.BLT", "/srv/bbs/PCB/MAIN", kPosix, HostError::kNone, "/srv/bbs/PCB/X12.BLT"},
      {"\\..\\..\\X", "/srv/bbs/MAIN", kPosix, HostError::kNone, "/srv/bbs/X"},
      {"\\X12.BLT", "/srv/bbsother", kPosix, HostError::kNone, "\\X12.BLT"},
      {"\\X12.BLT", "/home/sysop", kPosix, HostError::kNone, "\\X12.BLT"},
      // A relative name climbs no higher than the current drive's folder.
      {"..\\..\\..\\X.BLT", "/srv/bbs/MAIN/SUB", kPosix, HostError::kNone, "/srv/bbs/X.BLT"},
      {"..\\GEN\\X.BLT", "/srv/bbs/MAIN", kPosix, HostError::kNone, "/srv/bbs/GEN/X.BLT"},
      {"BLT\\STATS.BLT", "/srv/bbs/MAIN", kPosix, HostError::kNone, "BLT\\STATS.BLT"},
      // A current directory the host cannot tell: a name that needs it
      // could be on any drive, so it is on none; other names stay.
      {"\\X12.BLT", "", kPosix, HostError::kPathNotFound, ""},
      {"..\\..\\X.BLT", "", kPosix, HostError::kPathNotFound, ""},
      {"BLT\\STATS.BLT", "", kPosix, HostError::kNone, "BLT\\STATS.BLT"},
      {"C:\\X", "", kPosix, HostError::kNone, "/srv/bbs/X"},
      {"\\X12.BLT", "", kWindows, HostError::kPathNotFound, ""},
      // The host's own names stay as they are.
      {"/srv/bbs/../X", "/srv/bbs", kPosix, HostError::kNone, "/srv/bbs/../X"},
      {"//srv/X", "/srv/bbs", kPosix, HostError::kNone, "//srv/X"},
      // Network names: no drive holds them.
      {"\\\\server\\share\\X.BLT", "/srv/bbs", kPosix, HostError::kNetworkName, ""},
      {"\\/server/share", "/home", kPosix, HostError::kNetworkName, ""},
      // The same rules on Windows, where "/" separates too and letter case
      // does not count; an unmapped letter is Windows's own drive.
      {"C:\\PCB\\..\\..\\X", "E:\\", kWindows, HostError::kNone, "D:\\BBS/X"},
      {"E:\\PCB\\..\\..\\X", "E:\\", kWindows, HostError::kNone, "E:\\PCB\\..\\..\\X"},
      {"\\X12.BLT", "d:\\bbs\\pcb", kWindows, HostError::kNone, "D:\\BBS/X12.BLT"},
      {"/X12.BLT", "D:\\BBS", kWindows, HostError::kNone, "D:\\BBS/X12.BLT"},
      {"\\X12.BLT", "D:\\BBSX", kWindows, HostError::kNone, "\\X12.BLT"},
      {"..\\..\\X", "D:\\BBS\\PCB", kWindows, HostError::kNone, "D:\\BBS/X"},
      {"//server/share/X", "D:\\BBS", kWindows, HostError::kNetworkName, ""},
      {"\\\\?\\C:\\X", "D:\\BBS", kWindows, HostError::kNetworkName, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    HostError error =
        MapDosName(c.name, c.host == kPosix ? posix : windows, c.current_dir, c.host, &path);
    EXPECT_EQ(error, c.error) << c.name << " in " << c.current_dir;
    if (error == HostError::kNone) {
      EXPECT_EQ(path, c.path) << c.name << " in " << c.current_dir;
    }
  }
  // With no drive mapped, no name needs the current directory.
  std::string path;
  EXPECT_EQ(MapDosName("\\X12.BLT", DriveMap{}, "", kPosix, &path), HostError::kNone);
  EXPECT_EQ(path, "\\X12.BLT");
  // The deepest drive is the current one whichever letter comes first.
  DriveMap deeper_first;
  deeper_first.roots['C' - 'A'] = "/srv/bbs/PCB";
  deeper_first.roots['D' - 'A'] = "/srv/bbs";
  EXPECT_EQ(MapDosName("\\X12.BLT", deeper_first, "/srv/bbs/PCB/MAIN", kPosix, &path),
            HostError::kNone);
  EXPECT_EQ(path, "/srv/bbs/PCB/X12.BLT");
}

// Why a name is on no drive, in the sysop's words, from the name as given.
TEST(DosNames, ANameOnNoDriveSaysWhy) {
  const std::string network =
      "a network name, which reaches no folder here (map the folder to a drive letter with "
      "QUORVELT_DRIVE_x)";
  const struct {
    const char* name;
    HostError error;
    std::string reason;
  } cases[] = {
      {"E:\\X", HostError::kInvalidDrive,
       "no folder is mapped to drive E: (QUORVELT_DRIVE_E is not set)"},
      {"q:x.blt", HostError::kInvalidDrive,
       "no folder is mapped to drive Q: (QUORVELT_DRIVE_Q is not set)"},
      {"\\\\server\\share\\X.BLT", HostError::kNetworkName, network},
      {"//server/share/X", HostError::kNetworkName, network},
      {"\\X12.BLT", HostError::kPathNotFound, ""},  // the DOS message says it
  };
  for (const auto& c : cases) EXPECT_EQ(UnmappedReason(c.name, c.error), c.reason) << c.name;
}

TEST(DosNames, DrivesComeFromTheEnvironment) {
  char* environment[] = {const_cast<char*>("QUORVELT_DRIVE_c=/srv/bbs"),
                         const_cast<char*>("QUORVELT_DRIVE_=x"),
                         const_cast<char*>("QUORVELT_DRIVE_DD=/no"), nullptr};
  DriveMap drives = DrivesFromEnvironment(environment);
  EXPECT_EQ(drives.roots['C' - 'A'], "/srv/bbs");
  EXPECT_EQ(drives.roots['D' - 'A'], "");
}

}  // namespace
}  // namespace quorvelt
