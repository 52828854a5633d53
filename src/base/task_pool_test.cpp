#include "base/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

TEST(TaskPool, AJobOfFewerPartsRunsOnlyThoseAndThreadsStartWhenFirstNeeded) {
  TaskPool pool;
  EXPECT_EQ(pool.Threads(), 0u);
  std::vector<int> runs(5, 0);
  std::function<void(unsigned)> part = [&](unsigned p) { ++runs[p]; };
  // Parts asked for per job, and the runs each part has had after it.
  const struct {
    unsigned parts, threads_after;
    std::vector<int> runs_after;
  } jobs[] = {
      {2, 2, {1, 1, 0, 0, 0}},
      {1, 2, {2, 1, 0, 0, 0}},
      {5, 5, {3, 2, 1, 1, 1}},
      {3, 5, {4, 3, 2, 1, 1}},
  };
  for (const auto& job : jobs) {
    pool.Start(part, job.parts);
    pool.Wait();
    EXPECT_EQ(pool.Threads(), job.threads_after);
    EXPECT_EQ(runs, job.runs_after) << job.parts;
  }
}

// Out of order, the pool ends the program rather than race its workers or
// drop a job's parts; a Wait with nothing started is no fault.
TEST(TaskPool, AStartBeforeTheLastWaitOrAnEndWithoutOneEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::function<void(unsigned)> part = [](unsigned) {};
  const struct {
    const char* name;
    void (*misuse)(const std::function<void(unsigned)>&);
    const char* message;
  } cases[] = {
      {"two starts",
       [](const std::function<void(unsigned)>& p) {
         TaskPool pool;
         pool.Start(p, 2);
         pool.Start(p, 2);
       },
       "Start before the last job's Wait"},
      {"a start after a wait, then another",
       [](const std::function<void(unsigned)>& p) {
         TaskPool pool;
         pool.Start(p, 1);
         pool.Wait();
         pool.Start(p, 1);
         pool.Start(p, 1);
       },
       "Start before the last job's Wait"},
      {"an end before the wait",
       [](const std::function<void(unsigned)>& p) { TaskPool(1).Start(p, 1); },
       "ended with a job not waited for"},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(c.misuse(part), c.message) << c.name;
  }
  TaskPool pool(2);
  pool.Wait();
  pool.Start(part, 2);
  pool.Wait();
  pool.Wait();
}

TEST(TaskPool, EndsWithoutAJob) {
  TaskPool pool(3);  // its threads are stopped and joined unused
}

}  // namespace
}  // namespace quorvelt
