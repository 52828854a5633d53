/*
 * Judges a history's run blocks and tells the result as lines of text, either findings with a
 * summary or a table of nights. Both classes pass their blocks through BlockPairs, so a block is
 * judged only when its successor is known, and both ask NightRuns whether it records a night
 * again. NightRuns remembers each day for the whole history, so blocks must be added in file
 * order. The last block is still held after the last Add, and Finish brings it out before the
 * totals are written.
 */
#include "history/check.h"

#include <cstdio>

#include "history/night.h"

namespace quorvelt {

namespace {

constexpr size_t kDays = 65536;

// Shifts stamps -32768 to 32767 onto slots 0 to 65535, so that a negative stamp has a slot as
// well.
size_t Slot(DayStamp day) { return static_cast<size_t>(static_cast<int32_t>(day)) + 32768; }

std::string Nights(int64_t n) { return Grouped(n) + (n == 1 ? " night" : " nights"); }

}  // namespace

std::string RecordSpan(int32_t first, int32_t last) {
  if (first == last) return "record " + Grouped(first);
  return "records " + Grouped(first) + "-" + Grouped(last);
}

std::string NightName(DayStamp day) {
  std::string date = NightDate(day);
  return date.empty() ? "day " + std::to_string(day) + " (no date)" : date;
}

NightRuns::NightRuns() : first_of_day_(kDays, 0), last_of_day_(kDays, 0), whole_of_day_(kDays) {}

NightRuns::Verdict NightRuns::Judge(const RunBlock& block, const RunBlock* next) {
  Verdict verdict;
  const size_t slot = Slot(block.day);
  // A run cut short and the run that recorded the night again whole right
  // after it are one night's record, not a night recorded twice: calling
  // them doubled would lead to the drop of the whole one. They are doubled
  // only where a run before them recorded the night whole.
  verdict.rerun = next != nullptr && RunAgainWhole(block, *next);
  // The flag left by the previous call says whether this block is the whole run that follows a cut
  // one. It has to be read before this block's own verdict replaces it.
  const bool reruns_cut = reruns_cut_;
  reruns_cut_ = verdict.rerun;
  // Record numbers start at 1, so 0 can mark a day not seen yet.
  if (first_of_day_[slot] == 0) {
    verdict.first = true;
    first_of_day_[slot] = block.first;
    last_of_day_[slot] = block.last();
  } else if ((verdict.rerun || reruns_cut) && !whole_of_day_[slot]) {
    // The whole run stands as the night's first record.
    if (reruns_cut) {
      // With a cut run in records 1-3 and its whole run in 4-9, the first call stores 1-3 and this
      // one puts 4-9 in its place, neither being doubled. A third run of that night is then
      // doubled, with 4-9 named as the first.
      first_of_day_[slot] = block.first;
      last_of_day_[slot] = block.last();
    }
  } else {
    verdict.doubled = true;
    verdict.first_record = first_of_day_[slot];
    verdict.last_record = last_of_day_[slot];
  }
  // Set only after the verdict: set earlier, a whole run would count as one before itself, and the
  // rerun of a cut block would be called doubled.
  if (block.low_node == 0) whole_of_day_[slot] = true;
  return verdict;
}

HistoryChecker::HistoryChecker(LineSink line)
    : line_(std::move(line)),
      pairs_([this](const RunBlock& block, const RunBlock* next) { Judge(block, next); }) {}

void HistoryChecker::Found(const std::string& text) {
  ++findings_;
  line_(text);
}

void HistoryChecker::Judge(const RunBlock& block, const RunBlock* next) {
  ++runs_;
  const std::string span = RecordSpan(block.first, block.last());
  const NightRuns::Verdict verdict = night_runs_.Judge(block, next);
  if (verdict.first) ++nights_;
  if (verdict.doubled) {
    Found(span + ": " + NightName(block.day) + " again, first recorded by " +
          RecordSpan(verdict.first_record, verdict.last_record) + ": a doubled night");
  }
  // Node 0 is the whole board: its record is the night's row in the
  // bulletin and the board's day in the report. A block without it (a run cut
  // short, the end of its block lost) leaves that night out of both, unless
  // the night was run again.
  if (verdict.rerun) {
    // next is not null here, since rerun is set only when a block follows.
    Found(span + ": " + NightName(block.day) +
          " lacks node 0's record (the whole board): a run cut short, run again whole by " +
          RecordSpan(next->first, next->last()) + " ('quorvelt-history repair' removes it)");
  } else if (block.low_node != 0) {
    Found(span + ": " + NightName(block.day) +
          " lacks node 0's record (the whole board): the bulletin has no row for that night");
  }
  DayNumber number = 0;
  if (!NightNumber(block.day, &number)) {
    // A day without a date is counted among the runs and nights but leaves before the order
    // checks, so the next dated night is compared with the last dated one.
    Found(span + ": day " + std::to_string(block.day) + " is out of range (no date)");
    return;
  }
  const std::string night = NightDate(block.day);
  if (have_last_ && number < last_number_) {
    Found(span + ": " + night + " after " + last_night_ + ": the days go backwards");
  } else if (have_last_ && number > last_number_ + 1) {
    // Both end nights are present and so are not counted: from day number 20 to 24, 24 - 20 - 1
    // gives 3 nights missing. An equal or following number is no gap.
    Found("before " + RecordSpan(block.first, block.first) + ": " +
          Nights(number - last_number_ - 1) + " missing between " + last_night_ + " and " + night);
  }
  // Kept apart from last_number_ because the days may go backwards, and the summary gives the
  // earliest and latest night, not the first and last read.
  if (!have_last_ || number < low_number_) low_number_ = number;
  if (!have_last_ || number > high_number_) high_number_ = number;
  have_last_ = true;
  last_number_ = number;
  last_night_ = night;
}

int HistoryChecker::Finish(std::string_view name, const HistoryShape& shape) {
  // Judges the block still held, which may add findings and counts, so it must come before the
  // summary.
  pairs_.Finish();
  if (shape.torn_bytes > 0) {
    Found("after " + RecordSpan(shape.records, shape.records) + ": a torn record of " +
          Grouped(shape.torn_bytes) + (shape.torn_bytes == 1 ? " byte" : " bytes") + " (offset " +
          Grouped(static_cast<int64_t>(shape.records) * DayTotals::kSize) + ")");
  }
  std::string summary = std::string(name) + ": " + Grouped(shape.records) +
                        (shape.records == 1 ? " record, " : " records, ") + Grouped(runs_) +
                        (runs_ == 1 ? " run, " : " runs, ") + Nights(nights_);
  if (have_last_) {
    summary += ", " + IsoDateOf(low_number_) + " to " + IsoDateOf(high_number_);
  }
  line_(summary);
  line_(findings_ == 0 ? std::string("clean")
                       : Grouped(findings_) + (findings_ == 1 ? " finding" : " findings"));
  return findings_;
}

NightLister::NightLister(LineSink line)
    : line_(std::move(line)),
      pairs_([this](const RunBlock& block, const RunBlock* next) { List(block, next); }),
      runs_of_day_(kDays, 0) {
  line_("night       bulletin  run  records  record numbers       nodes");
}

void NightLister::List(const RunBlock& block, const RunBlock* next) {
  ++runs_;
  // Counted over the whole history, so a night that comes back after other nights carries on its
  // run number.
  const int32_t run = ++runs_of_day_[Slot(block.day)];
  if (run == 1) ++nights_;
  // Date columns are left blank only under a line of the same day. have_last_ is needed because
  // last_day_ starts at 0, which a first block's stamp could equal.
  const bool same_night = have_last_ && block.day == last_day_;
  char line[160];
  std::string night = same_night ? "" : NightName(block.day);
  std::string bulletin = same_night ? "" : NightBulletinDate(block.day);
  std::string span = Grouped(block.first) + "-" + Grouped(block.last());
  // Judge keeps state from one block to the next, so it must be called just once for each block
  // listed.
  std::snprintf(line, sizeof line, "%-10s  %-8s  %3d  %7s  %-19s  %u-%u%s", night.c_str(),
                bulletin.c_str(), run, Grouped(block.count).c_str(), span.c_str(),
                static_cast<unsigned>(block.top_node), static_cast<unsigned>(block.low_node),
                night_runs_.Judge(block, next).doubled ? "  doubled" : "");
  std::string text(line);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  line_(text);
  have_last_ = true;
  last_day_ = block.day;
}

void NightLister::Finish(const HistoryShape& shape) {
  pairs_.Finish();
  line_(Nights(nights_) + ", " + Grouped(runs_) + (runs_ == 1 ? " run, " : " runs, ") +
        Grouped(shape.records) + (shape.records == 1 ? " record" : " records"));
  if (shape.torn_bytes > 0) {
    line_("then a torn record of " + Grouped(shape.torn_bytes) +
          (shape.torn_bytes == 1 ? " byte" : " bytes") + " (repair cuts it)");
  }
}

}  // namespace quorvelt
