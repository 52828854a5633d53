// Any bytes as the history quorvelt-history works on: check and nights
// always answer; repair leaves the whole records but for runs cut short;
// drop-last-run leaves a shorter front of the file; drop-night leaves every
// other record in order and none of that night.
#include <string>
#include <vector>

#include "dos/testing/fake_host.h"
#include "dos/testing/text_sink.h"
#include "history/night.h"
#include "history/tool.h"
#include "stats/day_totals.h"

namespace {

int Run(quorvelt::FakeHost& host, const std::vector<std::string>& args) {
  quorvelt::TextSink out, err;
  return quorvelt::RunHistoryTool(args, host, out, err);
}

// What repair may take of the whole records: only whole records of runs cut
// short, each of a night a record kept after it also has, never node 0's (a
// bulletin row), and what it keeps stays in order, unchanged.
bool RepairKeptTheRows(const std::string& records, const std::string& left) {
  using quorvelt::DayTotals;
  if (left.size() % DayTotals::kSize != 0) return false;
  std::vector<int16_t> dropped_days;
  size_t kept = 0;
  for (size_t at = 0; at < records.size(); at += DayTotals::kSize) {
    const DayTotals record = quorvelt::DecodeDayTotals(records.data() + at);
    if (kept < left.size() &&
        records.compare(at, DayTotals::kSize, left, kept, DayTotals::kSize) == 0) {
      kept += DayTotals::kSize;
      std::erase(dropped_days, record.day);
      continue;
    }
    if (record.sourceIndex == 0) return false;
    dropped_days.push_back(record.day);
  }
  return kept == left.size() && dropped_days.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  const std::string history(reinterpret_cast<const char*>(data), size);
  const size_t whole = size / DayTotals::kSize * DayTotals::kSize;
  auto fresh = [&](const std::string& bytes) {
    FakeHost host;
    host.AddFile("Quorvelt.Dat", bytes);
    return host;
  };
  {
    FakeHost host = fresh(history);
    const int status = Run(host, {"check"});
    if (status != 0 && status != 1) __builtin_trap();
    if (Run(host, {"nights"}) != 0) __builtin_trap();
    if (host.Bytes("Quorvelt.Dat") != history) __builtin_trap();
  }
  {
    FakeHost host = fresh(history);
    if (Run(host, {"repair"}) != 0) __builtin_trap();
    if (!RepairKeptTheRows(history.substr(0, whole), host.Bytes("Quorvelt.Dat"))) {
      __builtin_trap();
    }
  }
  const std::string records = history.substr(0, whole);
  if (records.empty()) return 0;
  {
    FakeHost host = fresh(records);
    if (Run(host, {"drop-last-run"}) != 0) __builtin_trap();
    const std::string& left = host.Bytes("Quorvelt.Dat");
    if (left.size() >= records.size() || records.compare(0, left.size(), left) != 0) {
      __builtin_trap();
    }
    if (host.Bytes("Quorvelt.Bak") != records) __builtin_trap();
  }
  {
    // The night of the first record, when it has a date the command line takes.
    const DayTotals first = DecodeDayTotals(records.data());
    FakeHost probe = fresh(records);
    TextSink out, err;
    (void)RunHistoryTool({"nights"}, probe, out, err);
    const std::string date = out.text.substr(out.text.find('\n') + 1, 10);
    // A stored year of 2000 or later reads as the 19yy quorvelt stores: that
    // date names another stamp.
    DayStamp named = 0;
    if (date.size() != 10 || !ParseNight(date, &named) || named != first.day) return 0;
    FakeHost host = fresh(records);
    if (Run(host, {"drop-night", date}) != 0) __builtin_trap();
    std::string expected;
    for (size_t at = 0; at < records.size(); at += DayTotals::kSize) {
      if (DecodeDayTotals(records.data() + at).day != first.day) {
        expected.append(records, at, DayTotals::kSize);
      }
    }
    if (host.Bytes("Quorvelt.Dat") != expected) __builtin_trap();
  }
  return 0;
}
