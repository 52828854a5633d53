// A few worker threads that run the parts of one job at a time, while the
// caller does other work (Start, then Wait). Made once, used for every block
// of a long job, so no thread is started per block; a job of fewer parts
// wakes only as many threads, and threads are started only when a job first
// needs them.
//
// One thread owns the pool and keeps the order: a Start, then its Wait. A
// Start before the last job's Wait, or the pool's end with a job not waited
// for, ends the program with a message, in every build: the first would
// hand the workers a second job while they run the first, the second would
// drop the parts not yet begun, and neither shows any other way. It is a
// check, not a returned error, because only a fault in the caller breaks
// the order, and it costs a comparison a job. A Wait with no job started
// returns at once, so an owner may wait before its end whatever it did.

#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvelt {

class TaskPool {
 public:
  // Starts `threads` threads now; Start may start more.
  explicit TaskPool(unsigned threads = 0) { Grow(threads); }
  ~TaskPool() {
    Expect(!started_, "ended with a job not waited for");
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
    }
    for (auto& worker : workers_) worker->wake.notify_one();
    for (auto& worker : workers_) worker->thread.join();
  }
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(workers_.size()); }

  // Has thread i run part(i) for every thread, and returns at once; `part`
  // must outlive the matching Wait.
  void Start(const std::function<void(unsigned)>& part) { Start(part, Threads()); }

  // The same for parts 0 to `parts` - 1 only, starting threads up to that
  // many; the others sleep on.
  void Start(const std::function<void(unsigned)>& part, unsigned parts) {
    Expect(!started_, "Start before the last job's Wait");
    started_ = true;
    Grow(parts);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      job_ = &part;
      pending_ = parts;
      ++generation_;
      for (unsigned i = 0; i < parts; ++i) workers_[i]->wanted = generation_;
    }
    for (unsigned i = 0; i < parts; ++i) workers_[i]->wake.notify_one();
  }

  // Returns once every part of the last Start is done (at once with none).
  void Wait() {
    started_ = false;
    std::unique_lock<std::mutex> hold(mutex_);
    done_.wait(hold, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

 private:
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    unsigned long long wanted = 0;  // the generation this thread is to run
  };

  static void Expect(bool kept, const char* broken) {
    if (kept) return;
    std::fprintf(stderr, "TaskPool: %s\n", broken);
    std::abort();
  }

  void Grow(unsigned threads) {
    while (workers_.size() < threads) {
      auto worker = std::make_unique<Worker>();
      Worker& w = *worker;
      const unsigned index = Threads();
      workers_.push_back(std::move(worker));
      w.thread = std::thread([this, &w, index] { Work(w, index); });
    }
  }

  void Work(Worker& self, unsigned index) {
    unsigned long long seen = 0;
    for (;;) {
      const std::function<void(unsigned)>* job;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        self.wake.wait(hold, [&] { return stopping_ || self.wanted != seen; });
        if (stopping_) return;
        seen = self.wanted;
        job = job_;
      }
      (*job)(index);
      std::lock_guard<std::mutex> hold(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::vector<std::unique_ptr<Worker>> workers_;
  std::mutex mutex_;
  std::condition_variable done_;
  const std::function<void(unsigned)>* job_ = nullptr;
  unsigned pending_ = 0;
  unsigned long long generation_ = 0;
  bool stopping_ = false;
  bool started_ = false;  // the owner's alone: between a Start and its Wait
};

}  // namespace quorvelt
