#include "bulletin/long_history.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "base/bytes.h"
#include "base/task_pool.h"
#include "bulletin/rows.h"

namespace quorvelt {

namespace {

// Fewer rows than this are formatted in less time than another thread takes
// to wake, so they are left to the threads already at work.
constexpr int32_t kRowsPerWorker = 1024;
constexpr unsigned kMostWorkers = 8;
constexpr unsigned kSlicesPerWorker = 4;
// Reading apart: past four readers the reads meet the memory's bandwidth.
constexpr unsigned kMostReaders = 4;
// A reader's pieces of text: enough to run a chunk or two ahead of the one
// being written where rows are sparse.
constexpr unsigned kPieces = 4;
// A piece is handed over once it holds a block of the file layer, so it
// goes to the file uncopied; its room is twice that.
constexpr size_t kPieceRoom = 2 * DosFiles::kBlockSize;

}  // namespace

unsigned RowWorkers(int32_t rows, unsigned cpus) {
  if (cpus <= 1) return 0;
  // In 64 bits: rounding up the most rows a block can hold would overflow.
  const int64_t per = kRowsPerWorker;
  const auto wanted = static_cast<unsigned>((std::max<int64_t>(rows, 1) + per - 1) / per);
  return std::clamp(wanted, 1u, std::min(cpus - 1, kMostWorkers));
}

// Shares the slices of one job out among workers that take them in turn,
// this thread taking the ones no worker has begun once it is done with its
// own work; with no worker, the one slice is done here at once.
class SharedSlices {
 public:
  explicit SharedSlices(std::function<void(unsigned)> slice) : slice_(std::move(slice)) {}

  // The slices of a job on `workers` workers: a few a worker, so that a
  // worker the machine is slow to run leaves its share to the others and
  // to this thread.
  static unsigned Parts(unsigned workers) { return workers == 0 ? 1 : workers * kSlicesPerWorker; }

  // Starts a job of Parts(workers) slices on `workers` workers.
  void Start(unsigned workers) {
    parts_ = Parts(workers);
    if (workers == 0) {
      slice_(0);
      return;
    }
    if (!pool_) pool_.emplace();
    next_.store(0, std::memory_order_relaxed);
    busy_ = true;
    pool_->Start(take_, workers);
  }

  // Rather than wait for the workers, this thread does what they have not
  // begun; returns once the job is done.
  void Finish() {
    if (!busy_) return;
    Take();
    pool_->Wait();
    busy_ = false;
  }

  // Starts `workers` workers, worker i on slice i, with no slice left for
  // this thread to take: it has a share of its own until Finish.
  void StartEach(unsigned workers) {
    parts_ = 0;
    if (!pool_) pool_.emplace();
    next_.store(0, std::memory_order_relaxed);
    busy_ = true;
    pool_->Start(each_, workers);
  }

  unsigned Started() const { return pool_ ? pool_->Threads() : 0; }

 private:
  void Take() {
    for (unsigned p; (p = next_.fetch_add(1, std::memory_order_relaxed)) < parts_;) slice_(p);
  }

  const std::function<void(unsigned)> slice_;
  unsigned parts_ = 1;
  bool busy_ = false;
  std::optional<TaskPool> pool_;   // started when a job first needs a worker
  std::atomic<unsigned> next_{0};  // the next slice of the job
  const std::function<void(unsigned)> take_ = [this](unsigned) { Take(); };
  const std::function<void(unsigned)> each_ = [this](unsigned i) { slice_(i); };
};

// A history read apart. Its blocks from the newest down go in chunks to the
// readers in turn, this thread the first: each reads its chunks into a block
// of its own, so the history's bytes come into the cache of the core that
// looks at them (a block read on one core and scanned on another costs the
// reads more than the scan), and formats their rows into pieces of text that
// it hands to this thread, which writes them in the history's order and
// tells the progress. A worker whose pieces all wait to be written sleeps
// until this thread writes one; this thread sleeps only when its own all
// wait, or at the end, until a piece it can write is handed over.
struct HistoryRows::ReadApart {
  struct Piece {
    std::unique_ptr<char[]> bytes;  // left unset: only what the rows fill is touched
    size_t used = 0;
    int32_t blocks = 0;  // the blocks whose rows end in this piece
    bool last = false;   // its chunk's last
  };
  struct Reader {
    Block block;
    Piece pieces[kPieces];
    unsigned handed = 0;   // the pieces handed over
    unsigned written = 0;  // the pieces written
    bool sleeps = false;   // waits for a piece written
    bool any_read = false;
    std::condition_variable wake;
  };
  std::mutex mutex;
  std::condition_variable writer_wake;
  bool writer_sleeps = false;  // this thread waits for a piece handed over
  int32_t high = 0, blocks = 0, chunk_blocks = 1, chunks = 0;
  unsigned readers = 1;
  std::vector<std::unique_ptr<Reader>> reader;  // reader 0 is this thread
  int32_t current = 0;                          // the chunk being written
  int32_t counted = 0;                          // the blocks told to the progress
};

HistoryRows::HistoryRows(DosFiles& files, const RowFormatter& formatter, const RowThreads& threads)
    : files_(files),
      formatter_(formatter),
      threads_(threads),
      row_bytes_(formatter.RowBytes()),
      slices_(std::make_unique<SharedSlices>([this](unsigned p) { RunSlice(p); })) {}

HistoryRows::~HistoryRows() = default;

unsigned HistoryRows::StartedWorkers() const { return slices_->Started(); }

unsigned HistoryRows::WorkersFor(int32_t rows) const {
  if (!shared_) return 0;
  return threads_.threads > 1 ? threads_.threads : RowWorkers(rows, cpus_);
}

HistoryRowsOutcome HistoryRows::Write(const DosHandle& history, int32_t count,
                                      const DosHandle& work, RecordProgress& progress,
                                      std::string_view lead) {
  outcome_ = {};
  cpus_ = 0;
  shared_ = dense_ = batches_on_ = apart_ = false;
  filling_ = 0;
  pending_ = -1;
  history_ = &history;
  work_ = &work;
  if (count < 1) {
    WriteLead(lead);
    return outcome_;
  }
  const int32_t records = std::max<int32_t>(threads_.block_records, 1);
  block_ = std::min(records, count);
  // The newest block is this thread's: its rows foretell the rest's.
  Block& newest = blocks_[0];
  Read(newest, count, progress);
  // Room too for the one-part case, which gathers the rows after the
  // newest's in the same text: no second text, and no pages touched twice.
  Prepare(newest, 0, static_cast<size_t>(block_) + DosFiles::kBlockSize / row_bytes_ + 1);
  formatting_ = 0;
  FormatSlice(0);
  const int32_t next = newest.low - 1;
  if (next < 1) {
    WriteAlone(next, progress, lead);
    return outcome_;
  }
  const int64_t span = newest.high - newest.low + 1;
  const auto rows = static_cast<int64_t>(RowsOf(newest));
  // Rows too few for the whole history to be worth a thread ask for no CPU.
  if (threads_.threads != 1 && rows * count >= int64_t{threads_.share_rows} * span) {
    if (threads_.threads == 0) cpus_ = files_.UsableCpus();
    shared_ = threads_.threads > 1 || cpus_ > 1;
  }
  dense_ = threads_.dense_rows_per > 0 && rows * threads_.dense_rows_per >= span;
  if (!shared_) {
    WriteAlone(next, progress, lead);
    return outcome_;
  }
  WriteLead(lead);
  WriteText(newest);
  if (dense_) {
    block_ = static_cast<int32_t>(
        std::min<int64_t>(int64_t{records} * std::max(threads_.shared_blocks, 1), next));
    ShareBlocks(next, static_cast<int32_t>(rows * block_ / span), progress);
  } else if (threads_.apart_rows_per > 0 && rows * threads_.apart_rows_per <= span) {
    ReadRowsApart(next, progress);
  } else {
    GatherRows(next, progress);
  }
  return outcome_;
}

// Blocks from `high` down, each cut into slices in which the workers find
// the rows and format them. While the workers take one block's slices, this
// thread writes the block before and reads the next, then takes the slices
// no worker has begun; each block's rows size the workers of the next. With
// no worker, this thread does it all a block at a time.
void HistoryRows::ShareBlocks(int32_t high, int32_t rows, RecordProgress& progress) {
  int which = 0;
  blocks_[1].parts = 0;
  Read(blocks_[which], high, progress);
  unsigned workers = WorkersFor(rows);
  for (;;) {
    Block& current = blocks_[which];
    Block& other = blocks_[1 - which];
    Prepare(current, workers);
    formatting_ = which;
    slices_->Start(workers);
    WriteText(other);
    const int32_t next = current.low - 1;
    if (next >= 1) Read(other, next, progress);
    slices_->Finish();
    if (next < 1) {
      WriteText(current);
      return;
    }
    workers = WorkersFor(static_cast<int32_t>(RowsOf(current)));
    which = 1 - which;
  }
}

void HistoryRows::WriteLead(std::string_view lead) {
  if (lead.empty()) return;
  outcome_.written = outcome_.written.Then(files_.DosWriteText(*work_, lead));
}

// The one-part case: blocks from `high` down, one at a time on this thread,
// their rows gathered after the lead and the newest block's rows in its text,
// which is written once it reaches a block boundary of the work file, and
// then up to the last boundary it reaches, so that it goes to the file with
// no copy on the way; what is left stays in the text, moved to its start
// only when the rows of another block might not fit after it.
void HistoryRows::WriteAlone(int32_t high, RecordProgress& progress, std::string_view lead) {
  Block& block = blocks_[0];
  char* const text = block.text.get();
  char* const end = text + block.room * row_bytes_;
  const size_t most = static_cast<size_t>(block_) * row_bytes_;  // a block's rows
  char* from = text;
  char* at = text + block.used[0];
  // The text has room for a block's rows and a block of the file layer
  // more: a lead within that goes before the newest rows (an empty one,
  // whose bytes may be no pointer at all, is not copied).
  if (!lead.empty() && lead.size() <= DosFiles::kBlockSize) {
    std::memmove(text + lead.size(), text, block.used[0]);
    std::memcpy(text, lead.data(), lead.size());
    at += lead.size();
  } else {
    WriteLead(lead);
  }
  auto write = [&](size_t bytes, bool last = false) {
    const std::string_view piece(from, bytes);
    outcome_.written = outcome_.written.Then(last ? files_.DosWriteLastText(*work_, piece)
                                                  : files_.DosWriteText(*work_, piece));
    from += bytes;
  };
  auto write_to_edge = [&]() {
    const auto held = static_cast<size_t>(at - from);
    const size_t edge = files_.DosBytesToEdge(*work_);
    if (held >= edge) write(edge + (held - edge) / DosFiles::kBlockSize * DosFiles::kBlockSize);
    // Whether written or not (blocks of few rows reach no boundary), what
    // is held is under a file block, and the next block's rows must fit
    // after it.
    if (static_cast<size_t>(end - at) < most) {
      std::memmove(text, from, static_cast<size_t>(at - from));
      at = text + (at - from);
      from = text;
    }
  };
  write_to_edge();
  for (int32_t top = high; top >= 1; top = block.low - 1) {
    Read(block, top, progress);
    FindRows(block, block.high, block.low,
             [&](const DayTotals& record, int32_t n) { at = FormatRow(record, n, at); });
    write_to_edge();
  }
  if (at != from) write(static_cast<size_t>(at - from), true);
}

// Blocks from `high` down, read by this thread, which gathers the records
// that make rows into batches; a full batch is formatted in slices by as
// many workers as its rows call for while this thread writes the batch
// before and reads on. Where rows are sparse, finding them is little work
// beside the reading, and the batches give each wake enough rows.
void HistoryRows::GatherRows(int32_t high, RecordProgress& progress) {
  batches_on_ = true;
  const auto least = static_cast<size_t>(std::max<int32_t>(threads_.batch_rows, 1));
  for (Batch& b : batches_) b.rows.reserve(least);
  Block& block = blocks_[0];
  for (int32_t top = high; top >= 1; top = block.low - 1) {
    Read(block, top, progress);
    std::vector<Row>& rows = batches_[filling_].rows;
    FindRows(block, block.high, block.low, [&rows](const DayTotals& record, int32_t n) {
      rows.push_back({record, n});
    });
    if (rows.size() >= least) HandBatch();
  }
  if (!batches_[filling_].rows.empty()) HandBatch();
  if (pending_ >= 0) {
    slices_->Finish();
    WriteText(batches_[pending_]);
  }
}

// The filled batch goes to the workers once they are done with the one
// before, which is then written while they work.
void HistoryRows::HandBatch() {
  slices_->Finish();
  Batch& b = batches_[filling_];
  const unsigned workers = WorkersFor(static_cast<int32_t>(b.rows.size()));
  if (b.room < b.rows.size()) {
    // Made here, so no worker allocates.
    b.room = b.rows.size();
    b.text.reset(new char[b.room * row_bytes_]);
  }
  b.parts = SharedSlices::Parts(workers);
  formatting_ = filling_;
  slices_->Start(workers);
  if (pending_ >= 0) WriteText(batches_[pending_]);
  pending_ = filling_;
  filling_ = 1 - filling_;
  batches_[filling_].rows.clear();
}

// Blocks from `high` down, read apart: this thread's chunks are read and
// their rows formatted here as every worker does its own, and between its
// blocks this thread writes the pieces that are next in the history's order.
void HistoryRows::ReadRowsApart(int32_t high, RecordProgress& progress) {
  if (!readers_) readers_ = std::make_unique<ReadApart>();
  ReadApart& a = *readers_;
  a.readers = threads_.threads > 1 ? threads_.threads : std::min(cpus_, kMostReaders);
  a.high = high;
  a.blocks = (high + block_ - 1) / block_;
  a.chunk_blocks = std::max(threads_.chunk_blocks, 1);
  a.chunks = (a.blocks + a.chunk_blocks - 1) / a.chunk_blocks;
  a.current = a.counted = 0;
  a.writer_sleeps = false;
  // Made here, so no worker allocates.
  while (a.reader.size() < a.readers) a.reader.push_back(std::make_unique<ReadApart::Reader>());
  const size_t raw = static_cast<size_t>(block_) * DayTotals::kSize;
  for (unsigned r = 0; r < a.readers; ++r) {
    ReadApart::Reader& reader = *a.reader[r];
    reader.handed = reader.written = 0;
    reader.sleeps = reader.any_read = false;
    if (reader.block.raw_bytes < raw) {
      reader.block.raw.reset(new char[raw]);
      reader.block.raw_bytes = raw;
    }
    for (ReadApart::Piece& p : reader.pieces) {
      if (!p.bytes) p.bytes.reset(new char[kPieceRoom]);
    }
  }
  apart_ = true;
  slices_->StartEach(a.readers - 1);
  ReadChunks(0, &progress);
  {
    std::unique_lock<std::mutex> hold(a.mutex);
    for (;;) {
      WriteApart(hold, progress);
      if (a.current == a.chunks) break;
      a.writer_sleeps = true;
      a.writer_wake.wait(hold);
      a.writer_sleeps = false;
    }
  }
  slices_->Finish();
  apart_ = false;
  for (unsigned r = 0; r < a.readers; ++r) {
    if (a.reader[r]->any_read) outcome_.any_record_read = true;
  }
}

// Reader `reader`'s chunks, one in every so many from its own on, their
// rows in pieces. On this thread (`progress` given) the pieces next in order
// are written after each block, its own among them.
void HistoryRows::ReadChunks(unsigned reader, RecordProgress* progress) {
  ReadApart& a = *readers_;
  ReadApart::Reader& me = *a.reader[reader];
  std::unique_lock<std::mutex> hold(a.mutex, std::defer_lock);
  // The next piece to fill, once one is free.
  auto take = [&]() {
    hold.lock();
    while (me.handed - me.written >= kPieces) {
      if (progress != nullptr) {
        WriteApart(hold, *progress);
        if (me.handed - me.written < kPieces) break;
        a.writer_sleeps = true;
        a.writer_wake.wait(hold);
        a.writer_sleeps = false;
      } else {
        me.sleeps = true;
        me.wake.wait(hold);
      }
    }
    hold.unlock();
    ReadApart::Piece& p = me.pieces[me.handed % kPieces];
    p.used = 0;
    p.blocks = 0;
    p.last = false;
    return &p;
  };
  auto hand = [&](ReadApart::Piece* p, bool last) {
    p->last = last;
    hold.lock();
    ++me.handed;
    if (a.writer_sleeps) {
      a.writer_sleeps = false;
      a.writer_wake.notify_one();
    }
    hold.unlock();
  };
  for (auto chunk = static_cast<int32_t>(reader); chunk < a.chunks;
       chunk += static_cast<int32_t>(a.readers)) {
    ReadApart::Piece* piece = take();
    const int32_t first = chunk * a.chunk_blocks;
    const int32_t end = std::min(first + a.chunk_blocks, a.blocks);
    for (int32_t b = first; b < end; ++b) {
      Block& block = me.block;
      Fetch(block, a.high - b * block_, true, &me.any_read);
      // A stretch at a time that the piece has room for, whatever the rows.
      for (int32_t top = block.high; top >= block.low;) {
        const auto fit = static_cast<int32_t>((kPieceRoom - piece->used) / row_bytes_);
        const int32_t bottom = std::max(block.low, top - fit + 1);
        char* at = piece->bytes.get() + piece->used;
        FindRows(block, top, bottom,
                 [&](const DayTotals& record, int32_t n) { at = FormatRow(record, n, at); });
        piece->used = static_cast<size_t>(at - piece->bytes.get());
        top = bottom - 1;
        if (top < block.low) ++piece->blocks;
        if (piece->used >= DosFiles::kBlockSize) {
          hand(piece, false);
          piece = take();
        }
      }
      if (progress != nullptr) {
        hold.lock();
        WriteApart(hold, *progress);
        hold.unlock();
      }
    }
    hand(piece, true);
  }
}

// The pieces next in the history's order that are handed over, written, and
// their blocks told to the progress; on this thread, `hold` held.
void HistoryRows::WriteApart(std::unique_lock<std::mutex>& hold, RecordProgress& progress) {
  ReadApart& a = *readers_;
  while (a.current < a.chunks) {
    ReadApart::Reader& owner = *a.reader[static_cast<unsigned>(a.current) % a.readers];
    if (owner.handed == owner.written) return;
    const ReadApart::Piece& p = owner.pieces[owner.written % kPieces];
    hold.unlock();
    if (p.used > 0) {
      outcome_.written = outcome_.written.Then(
          files_.DosWriteText(*work_, std::string_view(p.bytes.get(), p.used)));
    }
    for (int32_t k = 0; k < p.blocks; ++k, ++a.counted) {
      progress.Count(std::min(a.high - a.counted * block_, block_));
    }
    const bool last = p.last;
    hold.lock();
    ++owner.written;
    if (owner.sleeps) {
      owner.sleeps = false;
      owner.wake.notify_one();
    }
    if (last) ++a.current;
  }
}

void HistoryRows::Read(Block& b, int32_t high, RecordProgress& progress) {
  Fetch(b, high, false, &outcome_.any_record_read);
  progress.Count(b.high - b.low + 1);
}

// Reads the block of records `high` down. Read apart, the handle is read
// without its block or position, as every reader may at once.
void HistoryRows::Fetch(Block& b, int32_t high, bool apart, bool* any_read) const {
  const size_t bytes = static_cast<size_t>(block_) * DayTotals::kSize;
  if (b.raw_bytes < bytes) {
    b.raw.reset(new char[bytes]);
    b.raw_bytes = bytes;
  }
  b.high = high;
  b.low = std::max<int32_t>(1, high - block_ + 1);
  const int32_t span = b.high - b.low + 1;
  constexpr auto kSize = static_cast<int16_t>(DayTotals::kSize);
  const int32_t whole = (apart ? files_.DosReadRecordsAt(*history_, b.raw.get(), b.low, span, kSize)
                               : files_.DosGetRecords(*history_, b.raw.get(), b.low, span, kSize))
                            .value_or(0);
  if (whole > 0) *any_read = true;
  // What did not come whole is read again a record at a time, so a failed
  // read costs only the records it cannot reach; such a record yields no
  // row (its node made other than record 1's), but still counts for the
  // progress and for the GREENBAR colours.
  for (int32_t n = b.low + whole; n <= b.high; ++n) {
    char* record = b.raw.get() + static_cast<size_t>(n - b.low) * DayTotals::kSize;
    const bool got = apart
                         ? files_.DosReadRecordsAt(*history_, record, n, 1, kSize).value_or(0) == 1
                         : files_.DosGetRecord(*history_, record, n, kSize).ok();
    if (!got) {
      PutLe16(record, 1);
    } else {
      *any_read = true;
    }
  }
}

// The records `top` down to `bottom` of a block that make rows, newest
// first: those that came from PCBSTATS.DAT record 1.
// Whether a record's node (its first two bytes) is 0, in one 16-bit load:
// a zero reads the same in either byte order.
inline uint16_t NodeOf(const char* record) {
  uint16_t node;
  std::memcpy(&node, record, sizeof node);
  return node;
}
inline bool NodeIsZero(const char* record) { return NodeOf(record) == 0; }

template <typename Found>
void HistoryRows::FindRows(const Block& b, int32_t top, int32_t bottom, Found found) const {
  // The record's place is kept in a local and stepped: what `found` writes
  // could otherwise be the block's own fields for all the compiler knows,
  // and it would work the place out anew for every record.
  constexpr size_t k = DayTotals::kSize;
  const char* bytes = b.raw.get() + static_cast<size_t>(top - b.low) * k;
  int32_t n = top;
  // Four records to a test where rows are sparse: one branch for the four.
  // Where they are dense, most fours hold a row, and one at a time is less.
  const bool fours = !dense_;
  for (; fours && n - 3 >= bottom; n -= 4, bytes -= 4 * k) {
    // The product of four 16-bit numbers fits 64 bits, so it is 0 only
    // where one of them is: three multiplications for the four tests.
    if (uint64_t{NodeOf(bytes)} * NodeOf(bytes - k) *
            (uint64_t{NodeOf(bytes - 2 * k)} * NodeOf(bytes - 3 * k)) !=
        0) {
      continue;
    }
    for (int i = 0; i < 4; ++i) {
      const char* record = bytes - static_cast<size_t>(i) * k;
      if (NodeIsZero(record)) found(DecodeDayTotals(record), n - i);
    }
  }
  for (; n >= bottom; --n, bytes -= k) {
    if (NodeIsZero(bytes)) found(DecodeDayTotals(bytes), n);
  }
}

// A row's colour in GREENBAR goes by its record's number.
char* HistoryRows::FormatRow(const DayTotals& record, int32_t number, char* at) const {
  formatter_.Format(record, number % 2 != 0, at);
  return at + row_bytes_;
}

// Made here, on this thread, so no worker allocates: room for a row per
// record of the block, or `rows` rows where that is more.
void HistoryRows::Prepare(Block& b, unsigned workers, size_t rows) {
  const size_t room = std::max(static_cast<size_t>(block_), rows);
  if (b.room < room) {
    b.room = room;
    b.text.reset(new char[b.room * row_bytes_]);  // left unset: only the rows' pages are touched
  }
  b.parts = SharedSlices::Parts(workers);
  if (b.used.size() < b.parts) b.used.resize(b.parts);
  const int32_t span = b.high - b.low + 1;
  const auto parts = static_cast<int32_t>(b.parts);
  b.per = (span + parts - 1) / parts;
}

void HistoryRows::RunSlice(unsigned p) {
  if (apart_) {
    ReadChunks(p + 1, nullptr);
    return;
  }
  if (!batches_on_) {
    FormatSlice(p);
    return;
  }
  const Batch& b = batches_[formatting_];
  const size_t rows = b.rows.size();
  const size_t per = (rows + b.parts - 1) / b.parts;
  const size_t first = std::min(rows, per * p), last = std::min(rows, first + per);
  char* at = b.text.get() + first * row_bytes_;
  for (size_t i = first; i < last; ++i) at = FormatRow(b.rows[i].record, b.rows[i].number, at);
}

// A block's slice: its rows go to their own place in the block's text.
void HistoryRows::FormatSlice(unsigned p) {
  Block& b = blocks_[formatting_];
  b.used[p] = 0;
  const int32_t top = b.high - static_cast<int32_t>(p) * b.per;
  const int32_t bottom = std::max(b.low, top - b.per + 1);
  if (top < bottom) return;
  char* const first = b.text.get() + static_cast<size_t>(b.high - top) * row_bytes_;
  char* at = first;
  FindRows(b, top, bottom,
           [&](const DayTotals& record, int32_t n) { at = FormatRow(record, n, at); });
  b.used[p] = static_cast<size_t>(at - first);
}

size_t HistoryRows::RowsOf(const Block& b) const {
  size_t bytes = 0;
  for (unsigned p = 0; p < b.parts; ++p) bytes += b.used[p];
  return bytes / row_bytes_;
}

void HistoryRows::WriteText(const Block& b) {
  for (unsigned p = 0; p < b.parts; ++p) {
    if (b.used[p] == 0) continue;
    const size_t at = static_cast<size_t>(p) * static_cast<size_t>(b.per) * row_bytes_;
    outcome_.written = outcome_.written.Then(
        files_.DosWriteText(*work_, std::string_view(b.text.get() + at, b.used[p])));
  }
}

void HistoryRows::WriteText(const Batch& b) {
  if (b.rows.empty()) return;
  outcome_.written = outcome_.written.Then(
      files_.DosWriteText(*work_, std::string_view(b.text.get(), b.rows.size() * row_bytes_)));
}

}  // namespace quorvelt
