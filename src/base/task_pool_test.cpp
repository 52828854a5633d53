#include "base/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace quorvelt {
namespace {

TEST(TaskPool, EveryPartRunsOncePerJobAndWaitWaitsForAll) {
  TaskPool pool(4);
  ASSERT_EQ(pool.Threads(), 4u);
  std::vector<int> runs(4, 0);  // each part writes only its own slot
  std::atomic<int> parts_done{0};
  std::function<void(unsigned)> part = [&](unsigned p) {
    ++runs[p];
    ++parts_done;
  };
  for (int job = 1; job <= 200; ++job) {
    pool.Start(part);
    pool.Wait();
    ASSERT_EQ(parts_done.load(), 4 * job);
    for (int r : runs) ASSERT_EQ(r, job);
  }
}

TEST(TaskPool, EndsWithoutAJob) {
  TaskPool pool(3);  // its threads are stopped and joined unused
}

}  // namespace
}  // namespace quorvelt
