// PCBSTATS.DAT bytes through the statistics reader.
#include "dos/testing/fake_host.h"
#include "stats/pcbstats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  FakeHost host;
  host.AddFile("PCBSTATS.DAT", std::string(reinterpret_cast<const char*>(data), size));
  DosFiles files(host);
  NoProgress progress;
  CollectedTotals totals;
  (void)ReadPcbStats(files, progress, "PCBSTATS.DAT", 4376, &totals);
  // The division rounds down, so a cut-off last record may not add a total.
  if (totals.size() > size / kStatsRecordSize) __builtin_trap();
  // The read's result is ignored above, so the file must be closed after failure as well as
  // success.
  if (host.OpenCount() != 0) __builtin_trap();
  return 0;
}
