// The write-behind thread over a stand-in for the disk: what it sends, and
// that every wake the copy gives reaches it.
#include "dos/write_behind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvelt {
namespace {

// Far longer than a wake takes however loaded the machine, so a wait that
// runs to it is one no wake reached.
constexpr std::chrono::milliseconds kNoWakeWithin{20000};

// The stand-in for the disk: the ranges it was given and on which thread;
// while held, the thread stays inside its send.
class Disk {
 public:
  WriteBehind::Send Sender() {
    return [this](off_t from, off_t to) {
      std::unique_lock<std::mutex> lock(mutex_);
      sent_.push_back({from, to});
      on_copy_thread_ |= std::this_thread::get_id() == copy_thread_;
      released_.wait(lock, [this] { return !held_; });
    };
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  size_t Sends() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_.size();
  }
  std::vector<std::pair<off_t, off_t>> sent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }
  bool on_copy_thread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_copy_thread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::vector<std::pair<off_t, off_t>> sent_;
  const std::thread::id copy_thread_ = std::this_thread::get_id();
  bool on_copy_thread_ = false;
};

// Sent() reaching what was filled is read under the thread's lock, which it
// lets go of only in its wait: from then on the thread is waiting, and only
// a wake brings it on.
void UntilWaiting(const WriteBehind& behind, off_t filled) {
  while (behind.Sent() != filled) std::this_thread::yield();
}

TEST(WriteBehind, EveryWakeReachesAWaitingThread) {
  Disk disk;
  WriteBehind behind(disk.Sender(), kNoWakeWithin);
  behind.Filled(1 << 20);
  UntilWaiting(behind, 1 << 20);
  // A fill while it waits brings it on to send it.
  behind.Filled(2 << 20);
  UntilWaiting(behind, 2 << 20);
  EXPECT_EQ(behind.WaitsRunOut(), 0);
  // The copy's end wakes it to end: Finish does not wait out the bound.
  behind.Finish();
  EXPECT_EQ(behind.WaitsRunOut(), 0);
  EXPECT_EQ(disk.sent(), (std::vector<std::pair<off_t, off_t>>{{0, 1 << 20}, {1 << 20, 2 << 20}}));
  EXPECT_FALSE(disk.on_copy_thread());
}

// What fills while the disk takes a piece goes in one later send, and what
// the copy filled last is sent before Finish returns.
TEST(WriteBehind, SendsEveryByteOnceAndInOrder) {
  Disk disk;
  WriteBehind behind(disk.Sender(), kNoWakeWithin);
  disk.Hold();
  behind.Filled(1);
  while (disk.Sends() == 0) std::this_thread::yield();
  behind.Filled(2);
  behind.Filled(5);
  disk.Release();
  behind.Finish();
  EXPECT_EQ(disk.sent(), (std::vector<std::pair<off_t, off_t>>{{0, 1}, {1, 5}}));
  EXPECT_EQ(behind.Sent(), 5);
  EXPECT_EQ(behind.WaitsRunOut(), 0);
  // Once finished, nothing more is sent.
  behind.Filled(9);
  EXPECT_EQ(disk.Sends(), 2U);
}

// No wait outlasts its bound: a quiet copy finds the thread looking again,
// and it ends when told, having sent nothing.
TEST(WriteBehind, AWaitEndsAtItsBound) {
  Disk disk;
  WriteBehind behind(disk.Sender(), std::chrono::milliseconds(1));
  while (behind.WaitsRunOut() < 2) std::this_thread::yield();
  behind.Finish();
  EXPECT_EQ(disk.Sends(), 0U);
}

}  // namespace
}  // namespace quorvelt
