// The batch writer: the text of any number of rows, on any number of CPUs,
// as one thread makes it; a failed write is the last.
#include "report/batch_writer.h"

#include <gtest/gtest.h>

#include "dos/testing/text_sink.h"

namespace quorvelt {
namespace {

// A row a number after its row's, the first without its comma, as JSON's
// objects are.
void Rows(std::string& out, std::span<const int64_t> items, int64_t row) {
  for (int64_t item : items) {
    out += row == 0 ? "\n" : ",\n";
    out += std::to_string(row++) + ": " + std::to_string(item);
  }
}

std::string Expected(int64_t rows) {
  std::string text = "[";
  std::vector<int64_t> all;
  for (int64_t i = 0; i < rows; ++i) all.push_back(i * 7);
  Rows(text, all, 0);
  return rows == 0 ? "" : text + "]";
}

struct Written {
  std::string text;
  int writes = 0;
  int lookups = 0;
  bool added = true, finished = false;
};

// The rows added one by one, or `span` at a time (AddAll) when it is not 0.
Written Write(int64_t rows, unsigned cpus, size_t alone, int fail_write = 0, size_t span = 0) {
  TextSink out;
  out.fail_write = fail_write;
  Written w;
  {
    BatchWriter<int64_t> writer(
        "[", Rows, out,
        [&] {
          ++w.lookups;
          return cpus;
        },
        alone);
    std::vector<int64_t> items;
    for (int64_t i = 0; i < rows; ++i) items.push_back(i * 7);
    for (size_t at = 0; at < items.size() && w.added;) {
      const size_t n = span == 0 ? 1 : std::min(span, items.size() - at);
      w.added = span == 0 ? writer.Add(items[at])
                          : writer.AddAll(std::span<const int64_t>(items.data() + at, n));
      at += n;
    }
    w.finished = writer.Finish("]");
  }
  w.text = out.text;
  w.writes = out.writes;
  return w;
}

TEST(BatchWriter, AnyLengthOnAnyCpusIsTheTextOfOneThread) {
  constexpr int64_t kBatch = BatchWriter<int64_t>::kBatchItems;
  for (int64_t rows :
       {int64_t{0}, int64_t{1}, kBatch - 1, kBatch, kBatch + 1, 2 * kBatch, 5 * kBatch + 7}) {
    for (unsigned cpus : {1u, 2u, 3u, 4u, 15u}) {
      for (size_t alone : {size_t{0}, size_t{2}}) {
        for (size_t span : {size_t{0}, size_t{101}, size_t{kBatch + 3}}) {
          const Written w = Write(rows, cpus, alone, 0, span);
          const std::string what = std::to_string(rows) + " rows, " + std::to_string(cpus) +
                                   " CPUs, " + std::to_string(alone) + " batches alone, " +
                                   std::to_string(span) + " a call";
          EXPECT_TRUE(w.finished) << what;
          EXPECT_TRUE(w.text == Expected(rows)) << what;
          // The CPUs asked once, and only past the batches done alone.
          const auto asked_after = static_cast<int64_t>(std::max(alone, size_t{1}));
          EXPECT_EQ(w.lookups, rows / kBatch >= asked_after ? 1 : 0) << what;
        }
      }
    }
  }
}

TEST(BatchWriter, AFailedWriteIsTheLast) {
  // Six full batches and a part, each written in one piece alone and in
  // three slices by the workers: a failure in the batches done alone, in
  // the workers' batches, in the last and in the tail.
  constexpr int64_t kRows = 6 * BatchWriter<int64_t>::kBatchItems + 100;
  struct Case {
    unsigned cpus;
    int writes;  // of the whole text
  } cases[] = {{1, 8}, {4, 2 + 5 * 3 + 1}};
  for (const Case& c : cases) {
    for (size_t span : {size_t{0}, size_t{1000}}) {
      const std::string what =
          std::to_string(c.cpus) + " CPUs, " + std::to_string(span) + " a call";
      ASSERT_EQ(Write(kRows, c.cpus, 2, 0, span).writes, c.writes) << what;
      for (int failing = 1; failing <= c.writes; ++failing) {
        const Written w = Write(kRows, c.cpus, 2, failing, span);
        EXPECT_FALSE(w.finished) << what << ", write " << failing;
        EXPECT_EQ(w.writes, failing) << what << ", write " << failing << ": written on";
      }
    }
  }
}

// Alone, long rows go out as their text fills a fixed buffer, many writes
// a batch, none larger than the buffer and one call's rows; the bytes are
// the same, and a failed write is the last.
TEST(BatchWriter, ALongTextGoesOutAsItsBufferFills) {
  constexpr size_t kWriteAt = BatchWriter<int64_t>::kWriteAt;
  constexpr int64_t kRows = 2 * BatchWriter<int64_t>::kBatchItems + 9;
  const std::string pad(90, '.');
  auto rows = [&pad](std::string& out, std::span<const int64_t> items, int64_t row) {
    for (int64_t item : items) out += std::to_string(row++) + pad + std::to_string(item) + "\n";
  };
  std::string expected = "[";
  for (int64_t i = 0; i < kRows; ++i)
    expected += std::to_string(i) + pad + std::to_string(i) + "\n";
  expected += "]";
  struct Sizes final : TextOutput {
    TextSink sink;
    size_t largest = 0;
    Status Write(std::string_view bytes) override {
      largest = std::max(largest, bytes.size());
      return sink.Write(bytes);
    }
  };
  int writes = 0;
  for (int failing = 0; failing <= writes; ++failing) {
    for (size_t span : {size_t{1}, size_t{300}}) {
      Sizes out;
      out.sink.fail_write = failing;
      bool added = true, finished = false;
      {
        BatchWriter<int64_t> writer("[", rows, out, [] { return 1u; });
        std::vector<int64_t> items(span);
        for (int64_t at = 0; at < kRows && added; at += static_cast<int64_t>(span)) {
          const size_t n = std::min<size_t>(span, static_cast<size_t>(kRows - at));
          for (size_t k = 0; k < n; ++k) items[k] = at + static_cast<int64_t>(k);
          added = writer.AddAll(std::span<const int64_t>(items.data(), n));
        }
        finished = writer.Finish("]");
      }
      const std::string what = std::to_string(span) + " a call, write " + std::to_string(failing);
      if (failing == 0) {
        EXPECT_TRUE(finished) << what;
        EXPECT_TRUE(out.sink.text == expected) << what;
        EXPECT_GT(out.sink.writes, 2 * static_cast<int>(expected.size() / (2 * kWriteAt))) << what;
        EXPECT_LT(out.largest, kWriteAt + span * 110) << what;
        writes = out.sink.writes;
      } else {
        EXPECT_FALSE(finished) << what;
        EXPECT_EQ(out.sink.writes, failing) << what << ": written on";
      }
    }
  }
}

}  // namespace
}  // namespace quorvelt
