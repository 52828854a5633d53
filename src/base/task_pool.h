// A few worker threads that run the parts of one job at a time, while the
// caller does other work (Start, then Wait), or with the caller taking part
// 0 itself (Run). Made once, used for every block of a long job, so no
// thread is started per block.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvelt {

class TaskPool {
 public:
  explicit TaskPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this, i] { Work(i); });
  }
  ~TaskPool() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(workers_.size()); }

  // Has thread i run part(i), for every thread, and returns at once; `part`
  // must outlive the matching Wait.
  void Start(const std::function<void(unsigned)>& part) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      job_ = &part;
      pending_ = static_cast<unsigned>(workers_.size());
      ++generation_;
    }
    start_.notify_all();
  }

  // Returns once every part of the last Start is done.
  void Wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    done_.wait(hold, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

 private:
  void Work(unsigned index) {
    unsigned long long seen = 0;
    for (;;) {
      const std::function<void(unsigned)>* job;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        start_.wait(hold, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        job = job_;
      }
      (*job)(index);
      std::lock_guard<std::mutex> hold(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(unsigned)>* job_ = nullptr;
  unsigned pending_ = 0;
  unsigned long long generation_ = 0;
  bool stopping_ = false;
};

}  // namespace quorvelt
