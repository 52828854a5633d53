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

// What became of an output: done, a file's DOS error number, or the host's
// failure on standard output.
class [[nodiscard]] OutputResult {
 public:
  static OutputResult Done() { return {}; }
  static OutputResult File(int16_t number) { return OutputResult(number, HostError::kNone); }
  static OutputResult Stream(HostError error) { return OutputResult(0, error); }

  bool ok() const { return number_ == 0 && stream_ == HostError::kNone; }
  // The reader of standard output went away: the program ends quietly.
  bool broken_pipe() const { return stream_ == HostError::kBrokenPipe; }
  int16_t number() const { return number_; }
  // The reason, as the sysop reads it: DOS's text for a file, the system's
  // for standard output ("No space left on device").
  std::string Text() const;

 private:
  OutputResult() = default;
  OutputResult(int16_t number, HostError stream) : number_(number), stream_(stream) {}
  int16_t number_ = 0;
  HostError stream_ = HostError::kNone;
};

// The exit status of a program whose standard output's reader went away, as
// a process killed by SIGPIPE shows it; the program's main ends that way
// (EndAsBrokenPipe, dos/broken_pipe.h).
constexpr int kStatusBrokenPipe = 128 + 13;

// Where a companion's text goes (standard output or error, or a test's
// sink); a failure carries its reason as an output file's does.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual OutputResult Write(std::string_view bytes) = 0;
};

// Standard output or error through the host, whose reasons are the system's.
class StandardStream final : public TextOutput {
 public:
  StandardStream(Host& host, HostStream stream) : host_(host), stream_(stream) {}
  OutputResult Write(std::string_view bytes) override;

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
  OutputResult Begin(const std::vector<std::string>& never);
  OutputResult Write(std::string_view bytes);
  // Writes what is gathered and puts the file in place of the old one.
  OutputResult Commit();

 private:
  OutputResult Send(std::string_view bytes);
  OutputResult Flush();

  Host& host_;
  std::string name_;
  std::unique_ptr<HostReplacement> replacement_;
  std::string pending_;
  bool begun_ = false, failed_ = false;
};

// Writes `bytes` whole to `name` by the rules above.
OutputResult WriteOutput(Host& host, const std::string& name, std::string_view bytes,
                         const std::vector<std::string>& never);

}  // namespace quorvelt
