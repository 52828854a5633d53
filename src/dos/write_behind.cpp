/*
 * Two marks in the file drive the sending: Filled raises filled_ and wakes Run, which sends the
 * span from sent_ up to it, so fills made during one send go together in the next. After Finish
 * sets done_, Run still sends what is left and returns once the marks meet.
 */
#include "dos/write_behind.h"

#include <system_error>
#include <utility>

namespace quorvelt {

WriteBehind::WriteBehind(Send send, std::chrono::milliseconds longest_wait)
    : send_(std::move(send)), longest_wait_(longest_wait) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Sent inline instead, as the copy fills the file.
  }
}

void WriteBehind::Filled(off_t end) {
  if (!thread_.joinable()) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_) return;
    send_(sent_, end);
    filled_ = sent_ = end;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    filled_ = end;
  }
  ready_.notify_one();
}

void WriteBehind::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  ready_.notify_one();
  if (thread_.joinable()) thread_.join();
}

off_t WriteBehind::Sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

int WriteBehind::WaitsRunOut() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waits_run_out_;
}

void WriteBehind::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!done_ && filled_ <= sent_) {
      if (ready_.wait_for(lock, longest_wait_) == std::cv_status::timeout) ++waits_run_out_;
    }
    if (filled_ == sent_) return;
    const off_t from = sent_, to = filled_;
    // The lock is let go so that Filled need not wait for the disk. sent_ moves only after send_
    // returns, so Sent never counts a span still being sent.
    lock.unlock();
    send_(from, to);
    lock.lock();
    sent_ = to;
  }
}

}  // namespace quorvelt
