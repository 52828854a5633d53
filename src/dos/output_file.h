// Every output a companion program writes, by the rules of the bulletin's
// replacement (dos/output_rules.h): "-" is standard output; any other name
// is a file replaced whole, through a temporary and a rename, and only when
// nothing refuses it.
//
//   refused: one of the files it must never be (the program's inputs, the
//            board's own files) "Access denied"; a read-only file
//            "Read-only conflict"; a file another process locks "Sharing
//            conflict"; a FIFO, socket or directory "Access denied"
//   kept:    the replaced file's owner, group, mode and attributes; a link
//            is followed to its target; a character device takes the bytes
//            as a stream; a new file honours the umask
//   failed:  a write, the sync or the rename failing leaves the old file
//
// Bytes are gathered in blocks, so a caller may write a row at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"

namespace quorvelt {

// The reason a failed output gives the sysop: DOS's text for a file; for
// standard output or error, which are no DOS files, the system's own words
// ("No space left on device"). Empty for success.
std::string OutputFailureText(Status failure, bool standard_stream);

// The reader of a standard stream went away: the program ends quietly.
constexpr bool ReaderGone(Status failure) { return failure.cause() == HostError::kBrokenPipe; }

// The exit status of a program whose standard output's reader went away, as
// a process killed by SIGPIPE shows it; the program's main ends that way
// (EndAsBrokenPipe, dos/broken_pipe.h).
constexpr int kStatusBrokenPipe = 128 + 13;

// Where a companion's text goes (standard output or error, or a test's
// sink); a failure carries the host's cause.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual Status Write(std::string_view bytes) = 0;
};

// A usage or version text, all that was asked for, written to `out`; the
// program's exit status for it: 0 once written, kStatusBrokenPipe when the
// reader went away, and 1 when the output could not take it, said on `err`
// as any other failed output is ("PROGRAM: standard output: REASON").
int WriteAskedText(std::string_view program, std::string_view text, TextOutput& out,
                   TextOutput& err);

// Standard output or error through the host, whose reasons are the system's.
class StandardStream final : public TextOutput {
 public:
  StandardStream(Host& host, HostStream stream) : host_(host), stream_(stream) {}
  Status Write(std::string_view bytes) override;

 private:
  Host& host_;
  HostStream stream_;
};

class OutputFile {
 public:
  static constexpr std::string_view kStandardOutput = "-";

  OutputFile(Host& host, std::string name);
  // Without a successful Commit the old file stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& name() const { return name_; }
  bool ToStandardOutput() const { return name_ == kStandardOutput; }

  // Refuses the output or begins it; `never` are the files it must not be.
  Status Begin(const std::vector<std::string>& never);
  Status Write(std::string_view bytes);
  // Writes what is gathered and puts the file in place of the old one.
  Status Commit();

 private:
  Status Send(std::string_view bytes);
  Status Flush();

  Host& host_;
  std::string name_;
  std::unique_ptr<HostReplacement> replacement_;
  std::string pending_;
  bool begun_ = false, failed_ = false;
};

// Writes `bytes` whole to `name` by the rules above.
Status WriteOutput(Host& host, const std::string& name, std::string_view bytes,
                   const std::vector<std::string>& never);

}  // namespace quorvelt
