// A long text of rows written as its items come: the export's days, the
// summary's periods. The caller's thread formats the rows as they come and
// writes them a batch at a time; past a real board's length, with CPUs to
// spare, items are gathered in batches instead, which worker threads format
// in slices side by side while one more writes the batch before and the
// caller reduces the next. The text is written in order, so its bytes are
// those of one thread. Memory is two batches of items and their text,
// whatever the history's length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/task_pool.h"
#include "dos/output_file.h"

namespace quorvelt {

// The worker threads that format a batch on `cpus` CPUs, besides the one
// that writes: none on one CPU (the caller's thread does it all); past
// three, the formatters wait for the writing and the reduction.
inline unsigned BatchFormatters(unsigned cpus) { return cpus <= 1 ? 0 : std::min(cpus - 1, 3u); }

template <typename Item>
class BatchWriter {
 public:
  // Items a batch holds.
  static constexpr size_t kBatchItems = 8192;
  // Full batches the caller's thread formats and writes itself before it
  // asks for CPUs: a text of a real board's length (a few hundred thousand
  // rows, some 10 ms) gains little from threads and loses when the CPUs are
  // busy, while a longer one's rest is shared.
  static constexpr size_t kBatchesAlone = 32;
  // Bytes of text the caller's thread makes before it writes them.
  static constexpr size_t kWriteAt = 128 * 1024;
  // Appends the rows of `items` to `out`; `first_row` is the text's row
  // number of items[0]. Called on any thread, for slices in any order.
  using Format =
      std::function<void(std::string& out, std::span<const Item> items, int64_t first_row)>;

  // `head` goes before the first row. `cpus` tells the CPUs the run may use
  // (Host::UsableCpus); asked once the first `alone` batches (at least one)
  // are done, so a short text never asks.
  BatchWriter(std::string head, Format format, TextOutput& out, std::function<unsigned()> cpus,
              size_t alone = kBatchesAlone)
      : head_(std::move(head)),
        format_(std::move(format)),
        out_(out),
        cpus_(std::move(cpus)),
        alone_(alone) {
    for (Batch& batch : batches_) batch.slices.resize(1);
  }
  ~BatchWriter() {
    // A failed read ends the text early: its batches outlive the threads' work.
    if (pool_) pool_->Wait();
  }
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  // False once a write has failed: nothing more is written.
  bool Add(const Item& item) {
    if (failed_) return false;
    ++rows_;
    if (!pool_) {
      // Alone: each row formatted as it comes, the text written a batch at a time.
      std::string& text = batches_[0].slices[0];
      if (rows_ == 1) Begin(text);
      format_(text, std::span<const Item>(&item, 1), rows_ - 1);
      WriteSome(text);
      if (++alone_rows_ == kBatchItems) WriteAlone();
      return !failed_;
    }
    filling_->items.push_back(item);
    if (filling_->items.size() == kBatchItems) HandOn();
    return !failed_;
  }
  // As Add for each of `items` in turn; alone, their rows are formatted in
  // one call up to the batch's end, not a call a row.
  bool AddAll(std::span<const Item> items) {
    while (!items.empty()) {
      if (failed_) return false;
      if (pool_) {
        // Up to the batch's end in one copy, not an item at a time.
        const size_t n = std::min(items.size(), kBatchItems - filling_->items.size());
        filling_->items.insert(filling_->items.end(), items.begin(), items.begin() + n);
        rows_ += static_cast<int64_t>(n);
        if (filling_->items.size() == kBatchItems) HandOn();
        items = items.subspan(n);
        continue;
      }
      const size_t n = std::min(items.size(), kBatchItems - alone_rows_);
      std::string& text = batches_[0].slices[0];
      if (rows_ == 0) Begin(text);
      format_(text, items.first(n), rows_);
      WriteSome(text);
      rows_ += static_cast<int64_t>(n);
      alone_rows_ += n;
      if (alone_rows_ == kBatchItems) WriteAlone();
      items = items.subspan(n);
    }
    return !failed_;
  }
  // Writes what is left, then `tail`; nothing at all when no item came.
  bool Finish(std::string_view tail) {
    if (rows_ == 0) return true;
    if (failed_) return false;
    if (pool_) {
      Batch& last = *filling_;
      last.first_row = rows_ - static_cast<int64_t>(last.items.size());
      pool_->Wait();
      if (!written_.ok()) return false;
      // The last batch formatted as the one before is written.
      Run(last, writing_);
      pool_->Wait();
      if (!written_.ok()) return false;
      Write(last);
    } else if (alone_rows_ != 0) {
      Write(batches_[0]);
    }
    if (written_.ok() && !tail.empty()) written_ = out_.Write(tail);
    return written_.ok();
  }
  int64_t Rows() const { return rows_; }
  const Status& Written() const { return written_; }

 private:
  struct Batch {
    std::vector<Item> items;
    int64_t first_row = 0;            // the text's row number of items[0]
    std::vector<std::string> slices;  // the text, a slice a formatter
  };

  void FormatSlice(Batch& batch, size_t slice) const {
    const size_t slices = batch.slices.size(), count = batch.items.size();
    const size_t from = count * slice / slices, to = count * (slice + 1) / slices;
    std::string& text = batch.slices[slice];
    text.clear();  // the head went with the rows done alone
    format_(text, std::span<const Item>(batch.items.data() + from, to - from),
            batch.first_row + static_cast<int64_t>(from));
  }
  void Write(const Batch& batch) {
    for (const std::string& text : batch.slices) {
      if (text.empty()) continue;
      written_ = out_.Write(text);
      if (!written_.ok()) return;
    }
  }
  // Formats `batch` on the formatters while one more thread writes
  // `to_write` (when there is one); returns at once. `written_` is the
  // writing thread's until the next Wait.
  void Run(Batch& batch, const Batch* to_write) {
    const auto formatters = static_cast<unsigned>(batch.slices.size());
    job_ = [this, &batch, to_write, formatters](unsigned part) {
      if (part < formatters) {
        FormatSlice(batch, part);
      } else if (to_write != nullptr) {
        Write(*to_write);
      }
    };
    pool_->Start(job_, formatters + 1);
  }
  // Alone, the text is made in a buffer of a fixed size, written as it
  // fills: a batch's text (up to some MB) would be new memory, page by page,
  // and past the processor's cache.
  void Begin(std::string& text) {
    text.reserve(kWriteAt + kWriteAt / 2);
    text = head_;
  }
  void WriteSome(std::string& text) {
    if (text.size() < kWriteAt || failed_) return;
    Write(batches_[0]);
    failed_ = !written_.ok();
    text.clear();
  }
  // A batch done alone is written; after the last of them, the CPUs are
  // asked, and with CPUs to spare the next batches go to the pool.
  void WriteAlone() {
    Write(batches_[0]);
    failed_ = !written_.ok();
    batches_[0].slices[0].clear();
    alone_rows_ = 0;
    if (failed_ || sized_ || ++done_alone_ < alone_) return;
    sized_ = true;
    const unsigned formatters = BatchFormatters(cpus_());
    if (formatters == 0) return;
    pool_ = std::make_unique<TaskPool>();
    for (Batch& batch : batches_) {
      batch.items.reserve(kBatchItems);
      batch.slices.resize(formatters);
    }
  }
  void HandOn() {
    Batch& full = *filling_;
    full.first_row = rows_ - static_cast<int64_t>(full.items.size());
    Batch* const other = &full == &batches_[0] ? &batches_[1] : &batches_[0];
    if (writing_ != nullptr) {
      pool_->Wait();  // the batch before is formatted, the one before that written
      failed_ = !written_.ok();
      if (failed_) return;
    }
    Run(full, writing_);
    writing_ = &full;
    filling_ = other;
    filling_->items.clear();  // its text may be being written: only its items are touched
  }

  std::string head_;
  Format format_;
  TextOutput& out_;
  std::function<unsigned()> cpus_;
  size_t alone_;
  size_t done_alone_ = 0;  // full batches the caller's thread did
  size_t alone_rows_ = 0;  // rows of the batch it is doing
  bool sized_ = false;
  std::function<void(unsigned)> job_;  // the pool's, until its Wait
  std::unique_ptr<TaskPool> pool_;     // made for the first full batch, on CPUs to spare
  Batch batches_[2];
  Batch* filling_ = &batches_[0];
  Batch* writing_ = nullptr;  // formatted, its text not written yet
  int64_t rows_ = 0;
  bool failed_ = false;
  Status written_;
};

}  // namespace quorvelt
