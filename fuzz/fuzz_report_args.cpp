// Any command line for quorvelt-report (arguments split at NUL bytes) over a
// small board: a status of 0, 1 or 2, and a refused line says why in one line.
#include <string>
#include <vector>

#include "dates/calendar.h"
#include "dos/testing/fake_host.h"
#include "dos/testing/fake_libraries.h"
#include "dos/testing/text_sink.h"
#include "report/report.h"
#include "stats/testing/test_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  // Starting with one empty argument means n NUL bytes make n + 1 arguments: "a", NUL, "b" gives
  // two, a trailing NUL leaves an empty last one, and empty input is a single empty argument.
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (args.size() > 24) return 0;
  FakeHost host;
  std::string history;
  const char* days[] = {"12/01/26", "12/02/26", "12/05/26", "12/06/26"};
  const int32_t calls[] = {100, 140, 290, 20};
  for (int i = 0; i < 4; ++i) {
    history +=
        HistoryBytes({DayRecord(1, DayStampFromText(days[i]), calls[i], calls[i] / 2, 3, 4),
                      DayRecord(0, DayStampFromText(days[i]), calls[i] * 2, calls[i], 5, 6)});
  }
  host.AddFile("Quorvelt.Dat", history);
  host.AddFile("Quorvelt.cfg", "P\r\nB\r\nA Board\r\n@X0B\r\n@X0E\r\n@X0F\r\nSINGLE\r\n");
  TextSink out, err;
  FakeLibraries libraries;
  const int status = RunReport(args, host, libraries, out, err);
  if (status < 0 || status > 2) __builtin_trap();
  if (status == 2) {
    if (err.text.rfind("quorvelt-report: ", 0) != 0) __builtin_trap();
    // The first newline must also be the last character, which allows exactly one line. The prefix
    // check before it has ruled out an empty text, where size() - 1 would wrap round to npos and
    // pass.
    if (err.text.find('\n') != err.text.size() - 1) __builtin_trap();
    // A refused command line may not have written any report output.
    if (!out.text.empty()) __builtin_trap();
  }
  return 0;
}
