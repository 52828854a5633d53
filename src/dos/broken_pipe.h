// A companion writing to standard output ends as a filter does when its reader
// goes away (head): the write fails, so nothing is left half done, and the
// program then ends by SIGPIPE itself, which the shell shows as for any filter.
// In the hosts (posix_host.cpp; nothing to do on Windows).
#pragma once

namespace quorvelt {

// First thing in main: a reader that goes away is a failed write
// (HostError::kBrokenPipe), not a killed process.
void TakeBrokenPipeAsFailure();

// Ends the process by SIGPIPE when `status` is kStatusBrokenPipe (the signal
// restored and unblocked first); otherwise, or where there is no such signal,
// returns `status`.
int EndAsBrokenPipe(int status);

}  // namespace quorvelt
