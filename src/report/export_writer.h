// The export's text, written as the days come: the header, a row a day, the
// end. A long export hands batches of days to worker threads, which format
// a batch's slices side by side while one of them writes the batch before
// and the caller reduces the next; the text is written in order, so its
// bytes are those of one thread. Memory is two batches of days and their
// text, whatever the history's length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/task_pool.h"
#include "dos/output_file.h"
#include "report/formats.h"
#include "report/series.h"

namespace quorvelt {

class ExportWriter {
 public:
  // Days a batch holds; an export of fewer is formatted by the caller's thread.
  static constexpr size_t kBatchDays = 8192;
  // The worker threads that format a batch on `cpus` CPUs, besides the one
  // that writes: none on one CPU (the caller's thread does it all).
  static unsigned Formatters(unsigned cpus);

  // `cpus` tells the CPUs the run may use (Host::UsableCpus); asked when a
  // first batch is full, so a short export never asks.
  ExportWriter(TextFormat format, TextOutput& out, std::function<unsigned()> cpus);
  ~ExportWriter();
  ExportWriter(const ExportWriter&) = delete;
  ExportWriter& operator=(const ExportWriter&) = delete;

  // False once a write has failed: nothing more is written.
  bool Add(const NodeDay& day);
  // Writes what is left and the end; nothing at all when no day came.
  bool Finish();
  int64_t Rows() const { return rows_; }
  const OutputResult& Written() const { return written_; }

 private:
  struct Batch {
    std::vector<NodeDay> days;
    int64_t first_row = 0;            // the export's row number of days[0]
    std::vector<std::string> slices;  // the text, a slice a formatter
  };
  void Format(Batch& batch, size_t slice, size_t slices) const;
  void Write(Batch& batch);
  void HandOn();

  TextFormat format_;
  TextOutput& out_;
  std::function<unsigned()> cpus_;
  unsigned formatters_ = 0;
  bool sized_ = false;
  std::function<void(unsigned)> job_;  // the pool's, until its Wait
  std::unique_ptr<TaskPool> pool_;     // made for the first full batch
  Batch batches_[2];
  Batch* filling_ = &batches_[0];
  Batch* writing_ = nullptr;  // formatted, its text not written yet
  int64_t rows_ = 0;
  bool failed_ = false;
  OutputResult written_ = OutputResult::Done();
};

}  // namespace quorvelt
