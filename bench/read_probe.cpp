// What reading a history costs beside looking at what was read, on this
// machine: the probes behind the long path's reading apart.
//
//   quorvelt_read_probe scan HISTORY [ROUNDS]
//       The history read newest block first in 128 KiB blocks (as the long
//       path reads it), alone, then each block's nodes tested as the rows'
//       scan tests them; then the same test of a block read once and kept,
//       to tell whether the read leaves the records out of the cache.
//   quorvelt_read_probe ring HISTORY [ROUNDS]
//       Reads into a ring of 1 to 16 blocks, with the scan on this thread
//       and on a second one that spins for each block read: what a block
//       read on one core and scanned on another costs the read.
//   quorvelt_read_probe apart HISTORY [ROUNDS]
//       The blocks in chunks of 8 shared among 1 to 4 threads, each reading
//       its own into a block of its own and scanning it.
//
// Each figure is the best of ROUNDS (7); pin it with taskset to keep the
// threads on the CPUs you mean.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kRecord = 20;
constexpr size_t kBlock = 6554 * kRecord;  // the file layer's block in whole records
constexpr int kChunk = 8;

double Now() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool NodeIsZero(const char* record) {
  uint16_t node;
  std::memcpy(&node, record, sizeof node);
  return node == 0;
}

// The rows' scan: four records to a test, newest first.
__attribute__((noinline)) long Scan(const char* block, size_t bytes) {
  long found = 0;
  const long records = static_cast<long>(bytes / kRecord);
  const char* at = block + (records - 1) * static_cast<long>(kRecord);
  long n = records - 1;
  for (; n >= 3; n -= 4, at -= 4 * kRecord) {
    if (!(NodeIsZero(at) | NodeIsZero(at - kRecord) | NodeIsZero(at - 2 * kRecord) |
          NodeIsZero(at - 3 * kRecord))) {
      continue;
    }
    for (int i = 0; i < 4; ++i) found += NodeIsZero(at - i * kRecord) ? n - i : 0;
  }
  for (; n >= 0; --n, at -= kRecord) found += NodeIsZero(at) ? n : 0;
  return found;
}

struct Blocks {
  int fd;
  long count;
  off_t size;
  off_t Low(long b) const {
    return std::max<off_t>(0, size - static_cast<off_t>((b + 1) * kBlock));
  }
  size_t Bytes(long b) const {
    return static_cast<size_t>(size - static_cast<off_t>(b * kBlock) - Low(b));
  }
  size_t Read(long b, char* into) const {
    ssize_t n = pread(fd, into, Bytes(b), Low(b));
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
};

char* NewBlock() { return static_cast<char*>(std::aligned_alloc(4096, 33 * 4096)) + 16; }

template <typename Run>
double Best(int rounds, Run run) {
  double best = 1e300;
  long sink = 0;
  for (int r = 0; r < rounds; ++r) {
    const double start = Now();
    sink += run();
    best = std::min(best, Now() - start);
  }
  if (sink == 42) std::puts("");
  return best;
}

void ScanProbe(const Blocks& h, int rounds) {
  char* block = NewBlock();
  char* kept = NewBlock();
  const size_t kept_bytes = h.Read(0, kept);
  std::printf("read alone: %.2f ms\n", Best(rounds, [&] {
                for (long b = 0; b < h.count; ++b) h.Read(b, block);
                return 0L;
              }));
  std::printf("read, scan each block read: %.2f ms\n", Best(rounds, [&] {
                long f = 0;
                for (long b = 0; b < h.count; ++b) f += Scan(block, h.Read(b, block));
                return f;
              }));
  std::printf("read, scan a block kept instead: %.2f ms\n", Best(rounds, [&] {
                long f = 0;
                for (long b = 0; b < h.count; ++b) {
                  h.Read(b, block);
                  f += Scan(kept, kept_bytes);
                }
                return f;
              }));
}

void RingProbe(const Blocks& h, int rounds) {
  std::vector<char*> ring;
  for (int i = 0; i < 16; ++i) ring.push_back(NewBlock());
  std::vector<size_t> got(static_cast<size_t>(h.count));
  for (int slots : {1, 2, 4, 8, 16}) {
    for (bool two : {false, true}) {
      if (slots == 1 && two) continue;
      const double ms = Best(rounds, [&] {
        std::atomic<long> read{0}, scanned{0};
        long f = 0;
        std::thread scanner;
        if (two) {
          scanner = std::thread([&] {
            for (long j = 0; j < h.count;) {
              const long r = read.load(std::memory_order_acquire);
              for (; j < r; ++j) {
                f += Scan(ring[static_cast<size_t>(j % slots)], got[static_cast<size_t>(j)]);
                scanned.store(j + 1, std::memory_order_release);
              }
            }
          });
        }
        for (long b = 0; b < h.count; ++b) {
          while (two && b - scanned.load(std::memory_order_acquire) >= slots) {
          }
          char* into = ring[static_cast<size_t>(b % slots)];
          got[static_cast<size_t>(b)] = h.Read(b, into);
          if (two) {
            read.store(b + 1, std::memory_order_release);
          } else {
            f += Scan(into, got[static_cast<size_t>(b)]);
          }
        }
        if (two) scanner.join();
        return f;
      });
      std::printf("ring of %2d, scan %s: %.2f ms\n", slots, two ? "on another thread" : "here", ms);
    }
  }
}

void ApartProbe(const Blocks& h, int rounds) {
  for (int readers = 1; readers <= 4; ++readers) {
    const double ms = Best(rounds, [&] {
      std::atomic<long> f{0};
      auto part = [&](int who) {
        std::unique_ptr<char[]> own(new char[kBlock]);
        long mine = 0;
        for (long b = 0; b < h.count; ++b) {
          if ((b / kChunk) % readers == who) mine += Scan(own.get(), h.Read(b, own.get()));
        }
        f += mine;
      };
      std::vector<std::thread> others;
      for (int w = 1; w < readers; ++w) others.emplace_back(part, w);
      part(0);
      for (std::thread& t : others) t.join();
      return f.load();
    });
    std::printf("%d readers, chunks of %d blocks: %.2f ms\n", readers, kChunk, ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quorvelt_read_probe scan|ring|apart HISTORY [ROUNDS]\n");
    return 2;
  }
  const std::string what = argv[1];
  Blocks h{open(argv[2], O_RDONLY | O_CLOEXEC), 0, 0};
  if (h.fd < 0) {
    std::perror(argv[2]);
    return 2;
  }
  h.size = lseek(h.fd, 0, SEEK_END);
  h.count = static_cast<long>((static_cast<size_t>(h.size) + kBlock - 1) / kBlock);
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  if (what == "scan") {
    ScanProbe(h, rounds);
  } else if (what == "ring") {
    RingProbe(h, rounds);
  } else if (what == "apart") {
    ApartProbe(h, rounds);
  } else {
    std::fprintf(stderr, "quorvelt_read_probe: no probe %s\n", what.c_str());
    return 2;
  }
  close(h.fd);
  return 0;
}
