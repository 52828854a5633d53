// Sends a file's pages to the disk a piece behind the copy that fills it, on
// a thread of its own, so the copy goes on while the disk takes what it has
// put and the sync at the commit finds little left to write. Only a hint:
// the sync is what makes the bytes durable. Where no thread can be had, the
// copy's own thread sends them. Started while a replacement holds the
// termination signals, the thread holds them too, so it must never wait for
// ever: each of its waits is bounded, and a wake gone astray costs at most
// the bound, never a process that no signal ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvelt {

class WriteBehind {
 public:
  // Gives the disk the file's bytes from `from` up to `to` (the host's
  // sync_file_range; a test's stand-in).
  using Send = std::function<void(off_t from, off_t to)>;
  static constexpr std::chrono::milliseconds kLongestWait{1000};

  explicit WriteBehind(Send send, std::chrono::milliseconds longest_wait = kLongestWait);
  ~WriteBehind() { Finish(); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The file holds the copy's bytes up to `end`.
  void Filled(off_t end);
  // The copy is done: what it filled last is sent too (its sync would have
  // to send it all the same), and the thread has ended once this returns.
  void Finish();

  // Where the sending has come to. Once it is all the copy filled, the
  // thread is waiting for more (or has ended).
  off_t Sent() const;
  // The thread's waits that ran to their bound: a wake lost, or a copy
  // quiet for that long.
  int WaitsRunOut() const;

 private:
  void Run();

  const Send send_;
  const std::chrono::milliseconds longest_wait_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  off_t filled_ = 0;  // guarded by mutex_, as are all below but thread_
  off_t sent_ = 0;
  bool done_ = false;
  int waits_run_out_ = 0;
  std::thread thread_;
};

}  // namespace quorvelt
