// Micro-benchmarks of the hot paths, and the read-back and bulletin build
// over real files at sizes far beyond a real board's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bulletin/heading.h"
#include "bulletin/number_mask.h"
#include "bulletin/rows.h"
#include "console/screen.h"
#include "dates/calendar.h"
#include "dates/formdate.h"
#include "dos/dos_files.h"
#include "dos/posix_host.h"
#include "run/run_screen.h"
#include "stats/history.h"
#include "stats/pcbstats.h"

namespace quorvelt {
namespace {

// Times counters, dates and whole rows formatted in memory, then the statistics scan, the history
// read-back and the bulletin build over files, and last plain reads, writes and copies of memory
// as a yardstick for the rest. The file benchmarks write their input under /tmp before the timed
// loop and remove it afterwards, so neither step is in the figures. Results go through
// DoNotOptimize or ClobberMemory, without which the compiler could drop the work being timed. The
// date here is fixed, so a figure does not depend on the day of the run.
const CalendarDate kToday{12, 25, 1991};

// The counter takes two steps here, integer to text and text through the mask. The next benchmark
// uses the same mask and the same values in one step, so the difference between the two is the
// price of the detour; keep their loops alike.
void BM_CounterThroughMask(benchmark::State& state) {
  NumberMask mask = CompileNumberMask("###,###");
  char text[12], field[8];
  int32_t value = 0;
  for (auto _ : state) {
    int n = CounterText(value, text);
    benchmark::DoNotOptimize(FormatNumber(mask, std::string_view(text, n), field));
    // 7919 shares no factor with 2000000, so the walk 0, 7919, 15838 and on meets every value
    // below 2000000 before it repeats. Half of them have seven digits, one more than the mask has
    // places.
    value = (value + 7919) % 2000000;
  }
}
BENCHMARK(BM_CounterThroughMask);

void BM_CounterStraightFromTheInteger(benchmark::State& state) {
  NumberMask mask = CompileNumberMask("###,###");
  char field[8];
  int32_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatCounter(mask, value, field));
    value = (value + 7919) % 2000000;
  }
}
BENCHMARK(BM_CounterStraightFromTheInteger);

void BM_RowDate(benchmark::State& state) {
  char text[10];
  DayStamp stamp = 1;
  for (auto _ : state) {
    DayStampToText(stamp, text);
    Result<std::string> result = FormDate(std::string_view(text, 10), "MM/DD/YY", kToday);
    benchmark::DoNotOptimize(result->data());
    // Keeps the stamp within 1 to 30000: after 30000 the remainder is 0 and the next stamp is 1,
    // so 0 is never formatted.
    stamp = static_cast<DayStamp>(stamp % 30000 + 1);
  }
}
BENCHMARK(BM_RowDate);

void BM_WholeRow(benchmark::State& state) {
  RunSettings settings;
  settings.RowColor = "@X0F";
  settings.Style = BulletinStyle::kGreenbar;
  RowFormatter formatter(settings);
  std::string out(formatter.RowBytes(), ' ');
  DayTotals record{.day = 4376,
                   .counts = {.calls = 678, .messages = 12345, .downloads = 101112, .uploads = 9}};
  int32_t n = 0;
  for (auto _ : state) {
    // One row buffer is overwritten each time. The count goes up before the test, so the first row
    // gets true and the flag then alternates.
    formatter.Format(record, ++n % 2 != 0, out.data());
    benchmark::DoNotOptimize(out.data());
    record.day = static_cast<DayStamp>(n % 30000);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeRow);

// Rows one after another into one text, as a run writes them: days newest
// first, counters of one to seven digits that vary from row to row, so
// neither the branches nor the digits repeat.
void BM_RowsOneAfterAnother(benchmark::State& state) {
  RunSettings settings;
  settings.RowColor = "@X0F";
  settings.Style = BulletinStyle::kGreenbar;
  RowFormatter formatter(settings);
  std::vector<DayTotals> records(4096);
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed, so every run formats the same records. The
  // product wraps modulo 2^32 by unsigned arithmetic, and the shift drops the lowest bits, which
  // repeat soonest. The argument is the greatest number of digits and must be 0 to 7: next(4)
  // gives 0 to 9999.
  auto next = [&x](int digits) {
    x = x * 1103515245u + 12345u;
    static constexpr int32_t kTop[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    return static_cast<int32_t>((x >> 4) % static_cast<uint32_t>(kTop[digits]));
  };
  for (size_t i = 0; i < records.size(); ++i) {
    // 4096 records run from day 16000 down to 11905, so the stamp stays positive; a much larger
    // record count would take it below zero.
    records[i].day = static_cast<DayStamp>(16000 - static_cast<int>(i));
    records[i].counts = {
        .calls = next(7), .messages = next(5), .downloads = next(6), .uploads = next(4)};
  }
  std::vector<char> text(records.size() * formatter.RowBytes());
  for (auto _ : state) {
    char* at = text.data();
    for (size_t i = 0; i < records.size(); ++i) {
      formatter.Format(records[i], i % 2 != 0, at);
      at += formatter.RowBytes();
    }
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  // An item is a row, so each pass over the text counts as 4096.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_RowsOneAfterAnother);

// The process id keeps two runs at the same time out of each other's files. Within one process the
// same name gives the same path again.
std::string ScratchFile(const std::string& name) {
  return std::string("/tmp/quorvelt-bench-") + std::to_string(getpid()) + "-" + name;
}

void WriteHistory(const std::string& path, int64_t records) {
  FILE* f = std::fopen(path.c_str(), "wb");
  char r[DayTotals::kSize];
  for (int64_t k = 0; k < records; ++k) {
    // Five records share a day, with source indexes 4, 3, 2, 1, 0 in that order, and the day
    // starts again at 0 after 150000 records. Record k = 7 gets index 2, day 1, 21 calls and 14
    // downloads. At ten million records the calls reach about 30 million, well inside 32 bits.
    const DayTotals t{.sourceIndex = static_cast<int16_t>(k % 5 == 4 ? 0 : 4 - k % 5),
                      .day = static_cast<DayStamp>(k / 5 % 30000),
                      .counts = {.calls = static_cast<int32_t>(k * 3),
                                 .messages = static_cast<int32_t>(k),
                                 .downloads = static_cast<int32_t>(k * 2),
                                 .uploads = 7}};
    EncodeDayTotals(t, r);
    std::fwrite(r, 1, sizeof r, f);
  }
  std::fclose(f);
}

void BM_PcbStatsScan(benchmark::State& state) {
  std::string path = ScratchFile("PCBSTATS.DAT");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    const std::string record = EncodeStatsRecord("NODE (CITY) ", "", {});
    for (int64_t k = 0; k < state.range(0); ++k) std::fwrite(record.data(), 1, record.size(), f);
    // Closing flushes what stdio still buffers, so the timed reads below find the whole file.
    std::fclose(f);
  }
  PosixHost host;
  CollectedTotals totals;
  for (auto _ : state) {
    // Built anew in each pass, so their setup is part of the time, while the host and the totals
    // are shared by all passes.
    DosFiles files(host);
    Screen screen;
    RunScreen shown(screen);
    if (!ReadPcbStats(files, shown.Reading(), path, 1, &totals).status.ok()) {
      state.SkipWithError("cannot read the statistics file");
    }
    benchmark::DoNotOptimize(totals.data());
  }
  unlink(path.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * kStatsRecordSize);
}
BENCHMARK(BM_PcbStatsScan)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

void BM_HistoryReadBack(benchmark::State& state) {
  std::string path = ScratchFile("Quorvelt.Dat");
  WriteHistory(path, state.range(0));
  PosixHost host;
  for (auto _ : state) {
    DosFiles files(host);
    Result<DosHandle> h = files.DosOpen(path, Access::Read, Sharing::Compatibility);
    const int32_t count = ShapeOf(files.DosFileSize(*h).value_or(0)).ReadBackCount();
    int64_t sum = 0;
    // Records are numbered from 1 and read from the last to the first, one call each.
    for (int32_t n = count; n >= 1; --n) {
      // A record that cannot be read adds nothing. The sum needs 64 bits: for ten million records
      // it comes to about 1.5 * 10^14.
      if (Result<DayTotals> t = ReadHistoryRecord(files, *h, n); t.ok()) sum += t->counts.calls;
    }
    benchmark::DoNotOptimize(sum);
  }
  unlink(path.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * DayTotals::kSize);
}
BENCHMARK(BM_HistoryReadBack)
    ->RangeMultiplier(10)
    ->Range(1000, 10000000)
    ->Unit(benchmark::kMillisecond);

void BM_BulletinBuild(benchmark::State& state) {
  std::string dir = ScratchFile("board");
  std::string mk = "mkdir -p " + dir;
  if (std::system(mk.c_str()) != 0) state.SkipWithError("no scratch directory");
  char old[4096];
  // WriteBulletin is given no path, so the benchmark moves into the scratch folder and writes the
  // history there under its bare name. The old folder is kept for the way back.
  if (!getcwd(old, sizeof old) || chdir(dir.c_str()) != 0) state.SkipWithError("cannot enter");
  WriteHistory("Quorvelt.Dat", state.range(0));
  RunSettings settings;
  settings.RowColor = "@X0F";
  settings.Style = BulletinStyle::kGreenbar;
  HeadingLines heading = BuildHeading("Bench", "12/24/91", "@X0B", "@X0E", "@X0F");
  PosixHost host;
  for (auto _ : state) {
    DosFiles files(host);
    Screen screen;
    RunScreen shown(screen);
    BulletinOutcome o = WriteBulletin(files, shown.Writing(), heading, settings);
    benchmark::DoNotOptimize(o.written);
  }
  // Leave before the folder is erased, or the process would be left standing in a directory that
  // no longer exists.
  if (chdir(old) != 0) state.SkipWithError("cannot leave");
  std::string rm = "rm -rf " + dir;
  if (std::system(rm.c_str()) != 0) state.SkipWithError("cannot clean up");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BulletinBuild)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The machine's memory bandwidth, the physical limit of a run that only
// moves bytes: 256 MiB at a time, far past every cache, read, written and
// copied, on one thread (a run's own) and on several.
constexpr size_t kBandwidthBytes = size_t{256} << 20;

void BM_MemoryRead(benchmark::State& state) {
  // Filling with ones touches every page before the clock starts, so page faults stay out of the
  // figure.
  std::vector<uint64_t> from(kBandwidthBytes / 8, 1);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint64_t v : from) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBandwidthBytes));
}
// Each thread runs the function with a buffer of its own, so four threads take 1 GiB here and 2
// GiB in the copy. Real time makes the rate what the threads move together per second of wall
// clock.
BENCHMARK(BM_MemoryRead)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(4)->UseRealTime();

void BM_MemoryWrite(benchmark::State& state) {
  std::vector<char> to(kBandwidthBytes, 1);
  for (auto _ : state) {
    std::memset(to.data(), static_cast<int>(state.iterations() & 0x7f), to.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBandwidthBytes));
}
BENCHMARK(BM_MemoryWrite)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(4)->UseRealTime();

void BM_MemoryCopy(benchmark::State& state) {
  std::vector<char> from(kBandwidthBytes, 1), to(kBandwidthBytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
  // Bytes copied: each is read once and written once.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBandwidthBytes));
}
BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace quorvelt

BENCHMARK_MAIN();
