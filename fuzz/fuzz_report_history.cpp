// Any bytes as the history quorvelt-report reads: every command tells it or
// says there is nothing to tell; the export stays in date, then node order;
// the activity bulletin's lines stay within 79 columns.
#include <string>
#include <vector>

#include "dos/testing/fake_host.h"
#include "dos/testing/fake_libraries.h"
#include "dos/testing/text_sink.h"
#include "report/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  if (size == 0) return 0;
  // The first byte picks the node and the days; the rest is the history.
  const std::string node = std::to_string(data[0] % 4);
  const std::string days = std::to_string(data[0] / 4 % 40 + 1);
  FakeHost host;
  host.AddFile("Quorvelt.Dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::vector<std::vector<std::string>> commands = {
      {"export", "--csv"},
      {"summary", "--by", "week", "--all-nodes", "--json"},
      {"summary", "--by", "day", "--node", node},
      {"bulletin", "B.BLT", "--node", node, "--days", days},
      {"chart", "--svg", "C.SVG", "--node", node, "--days", days},
      {"html", "P.HTM", "--node", node},
  };
  for (const std::vector<std::string>& args : commands) {
    TextSink out, err;
    FakeLibraries libraries;
    const int status = RunReport(args, host, libraries, out, err);
    if (status == 1 && err.text.rfind("quorvelt-report: no entries", 0) != 0) __builtin_trap();
    if (status != 0 && status != 1) __builtin_trap();
    if (status == 0 && args[0] == "export") {
      // date,node,...: each row after the one before.
      std::string previous;
      size_t start = out.text.find("\r\n") + 2;
      while (start < out.text.size()) {
        const size_t end = out.text.find("\r\n", start);
        if (end == std::string::npos) __builtin_trap();
        const std::string row = out.text.substr(start, end - start);
        const size_t second = row.find(',', row.find(',') + 1);
        std::string key =
            row.substr(0, 11) + std::string(6 - (second - 11), '0') + row.substr(11, second - 11);
        if (!previous.empty() && key <= previous) __builtin_trap();
        previous = key;
        start = end + 2;
      }
    }
  }
  if (host.files.count("B.BLT") > 0) {
    const std::string& bulletin = host.Bytes("B.BLT");
    for (size_t start = 0, end; (end = bulletin.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      std::string line = bulletin.substr(start, end - start);
      for (size_t at; (at = line.find("@X")) != std::string::npos;) line.erase(at, 4);
      if (line.size() > 79) __builtin_trap();
    }
  }
  return 0;
}
