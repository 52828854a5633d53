// DOS names on a host: drive letters mapped to host folders, as a DOS
// emulator mounts them, and "." and ".." as DOS takes them. Pure: the hosts
// hand in the drive map and the current directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/host.h"

namespace quorvelt {

// The host folder each DOS drive letter stands for: QUORVELT_DRIVE_C=/srv/bbs
// makes C:\PCB the folder /srv/bbs/PCB.
struct DriveMap {
  std::array<std::string, 26> roots;  // A to Z; empty when not mapped
};
DriveMap DrivesFromEnvironment(char** environment);

// How the host spells its own names: on POSIX a name that starts with "/" is
// the host's, and an unmapped drive letter is none; on Windows "/" is a
// separator like "\", and an unmapped letter is one of Windows's drives.
enum class HostNames : uint8_t { kPosix, kWindows };

// Where `name` lies on the host, before letter case is matched:
// - a mapped drive ("C:\PCB\X", or "C:X" from the drive's root) lies below
//   the drive's folder, and ".." stops at that folder, as at a drive's root;
// - a rooted name without a letter ("\X") lies on the current drive: the
//   mapped drive whose folder holds `current_dir` (the deepest one);
// - a relative name with a ".." in it, in a current directory on a mapped
//   drive, climbs no higher than that drive's folder.
// Any other name is left as it is. A network name ("\\server\share") is
// kNetworkName, an unmapped drive on POSIX kInvalidDrive. `current_dir` is
// absolute, spelt as the drive map's folders are; empty when the host cannot
// tell it, and then a name that needs it is kPathNotFound while any drive is
// mapped.
HostError MapDosName(std::string_view name, const DriveMap& drives, std::string_view current_dir,
                     HostNames host, std::string* path);

// The sysop's words for why MapDosName placed `name` nowhere (`error`, its
// failure): the drive letter that has no folder, or a network name; empty
// where the DOS message says all there is.
std::string UnmappedReason(std::string_view name, HostError error);

}  // namespace quorvelt
