// A program started with standard input, output or error closed (a script's
// ">&-", a daemon's start) would hand that number to the next file it opens,
// and what it tells on the stream would go into that file: a picture into a
// page's temporary, say. In the hosts (posix_host.cpp; nothing to do on Windows).
#pragma once

namespace quorvelt {

// First thing in main, before any file is opened: each of the three standard
// descriptors that is closed is taken by one that neither reads nor writes,
// so no file the program opens gets its number, and a write to the stream
// still fails as on a closed one (EBADF), said as such.
void HoldStandardStreams();

}  // namespace quorvelt
