/*
 * Gathers days into two batches in turn and writes them as CSV or JSON in row order. When a batch
 * is full, HandOn either formats and writes it at once or has the pool format it while the batch
 * before it is written. With the pool, a batch's text therefore goes out one step after it was
 * formatted, and Finish writes what is still pending. The pool's Wait must come before `written_`
 * is read or a batch is reused.
 */
#include "report/export_writer.h"

#include <algorithm>

namespace quorvelt {

unsigned ExportWriter::Formatters(unsigned cpus) {
  // Past three, the formatters wait for the one writing and the reduction.
  return cpus <= 1 ? 0 : std::min(cpus - 1, 3u);
}

ExportWriter::ExportWriter(TextFormat format, TextOutput& out, std::function<unsigned()> cpus)
    : format_(format), out_(out), cpus_(std::move(cpus)) {
  // One slice each is enough for an export that ends before HandOn sizes them.
  for (Batch& batch : batches_) batch.slices.resize(1);
}

ExportWriter::~ExportWriter() {
  // A failed read ends the export early: its batches outlive the threads' work.
  if (pool_) pool_->Wait();
}

bool ExportWriter::Add(const NodeDay& day) {
  if (failed_) return false;
  filling_->days.push_back(day);
  ++rows_;
  if (filling_->days.size() == kBatchDays) HandOn();
  return !failed_;
}

void ExportWriter::Format(Batch& batch, size_t slice, size_t slices) const {
  const size_t count = batch.days.size();
  // Neighbouring slices share a bound, so no day is lost or doubled: 8192 days in 3 slices split
  // at 2730 and 5461.
  const size_t from = count * slice / slices, to = count * (slice + 1) / slices;
  std::string& text = batch.slices[slice];
  text.clear();
  int64_t row = batch.first_row + static_cast<int64_t>(from);
  if (row == 0) text = format_ == TextFormat::kCsv ? std::string(kExportCsvHeader) + "\r\n" : "[";
  for (size_t i = from; i < to; ++i, ++row) {
    if (format_ == TextFormat::kCsv) {
      AppendExportCsv(text, batch.days[i]);
    } else {
      AppendExportJson(text, batch.days[i], row == 0);
    }
  }
}

void ExportWriter::Write(Batch& batch) {
  for (const std::string& text : batch.slices) {
    if (text.empty()) continue;
    written_ = out_.Write(text);
    if (!written_.ok()) return;
  }
}

void ExportWriter::HandOn() {
  Batch& full = *filling_;
  full.first_row = rows_ - static_cast<int64_t>(full.days.size());
  Batch* other = &full == &batches_[0] ? &batches_[1] : &batches_[0];
  if (!sized_) {
    sized_ = true;
    formatters_ = Formatters(cpus_());
    for (Batch& batch : batches_) batch.slices.resize(std::max(formatters_, 1u));
  }
  if (formatters_ == 0) {
    Format(full, 0, 1);
    Write(full);
    failed_ = !written_.ok();
    full.days.clear();
    return;
  }
  if (pool_) {
    pool_->Wait();  // the batch before is formatted, the one before that written
    // A write that failed on the pool is noticed here, when the next batch is full, so Add can
    // have returned true meanwhile.
    failed_ = !written_.ok();
    if (failed_) return;
  } else {
    pool_ = std::make_unique<TaskPool>();
  }
  // `written_` is the writing thread's until the next Wait.
  Batch* const to_write = writing_;
  // With 3 formatters, parts 0 to 2 format a slice each and part 3 writes the batch before; the
  // first time there is none.
  job_ = [this, &full, to_write](unsigned part) {
    if (part < formatters_) {
      Format(full, part, formatters_);
    } else if (to_write != nullptr) {
      Write(*to_write);
    }
  };
  pool_->Start(job_, formatters_ + 1);
  writing_ = &full;
  filling_ = other;
  filling_->days.clear();  // its text may be being written: only its days are touched
}

bool ExportWriter::Finish() {
  if (rows_ == 0) return true;
  Batch& last = *filling_;
  last.first_row = rows_ - static_cast<int64_t>(last.days.size());
  if (pool_) {
    pool_->Wait();
    failed_ = !written_.ok();
    if (failed_) return false;
    if (!last.days.empty()) {
      Batch* const to_write = writing_;
      job_ = [this, &last, to_write](unsigned part) {
        if (part < formatters_) {
          Format(last, part, formatters_);
        } else {
          Write(*to_write);
        }
      };
      pool_->Start(job_, formatters_ + 1);
      pool_->Wait();
      if (!written_.ok()) return false;
      // Its text waits until now because the batch before it had to be written first.
      Write(last);
    } else {
      Write(*writing_);
    }
  } else if (!last.days.empty()) {
    Format(last, 0, 1);
    Write(last);
  }
  // Without a pool, a failed write in HandOn left the days cleared, so this check is what reports
  // it.
  if (!written_.ok()) return false;
  if (format_ == TextFormat::kJson) written_ = out_.Write("\n]\n");
  return written_.ok();
}

}  // namespace quorvelt
