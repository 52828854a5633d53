// Every host failure the file layer can tell apart, one per row of its
// host-to-DOS mapping (dos_files.cpp). Here, below the hosts, so a Status
// can carry the host's cause up to a program's edge.
#pragma once

#include <cstdint>

namespace quorvelt {

enum class [[nodiscard]] HostError : uint8_t{
    kNone,
    kNotFound,       // the file is missing but its directory exists
    kPathNotFound,   // a directory on the path is missing or not a directory
    kTooManyOpen,    // EMFILE, ENFILE
    kAccessDenied,   // EACCES, EPERM, a directory where a file was expected
    kBadHandle,      // EBADF
    kCrossDevice,    // EXDEV
    kNameTooLong,    // ENAMETOOLONG
    kNoSpace,        // ENOSPC, EDQUOT, EFBIG on a write
    kSharing,        // a conflicting lock is held elsewhere
    kReadOnlyFs,     // EROFS
    kIo,             // EIO
    kNoDevice,       // ENXIO, ENODEV
    kInvalidDrive,   // a drive letter with no directory mapped to it
    kLockViolation,  // a region of the file is locked by another process
    kBrokenPipe,     // EPIPE: the reader of a pipe has gone
    kNetworkName,    // a network name (\\server\share), which no drive holds
    kOther,
};

}  // namespace quorvelt
