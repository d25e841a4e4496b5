#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lexicomp {
namespace {

TEST(WorkerPool, RunsEveryPartOnceAndReturnsWhatEachThrew) {
  for (int32_t helpers : {0, 1, 3, 8}) {
    WorkerPool pool(helpers);
    for (size_t parts : {0u, 1u, 2u, 50u}) {
      SCOPED_TRACE(std::to_string(helpers) + " helpers, " + std::to_string(parts) + " parts");
      std::vector<std::atomic<int>> runs(parts);
      std::vector<std::exception_ptr> failures = pool.run_parts(parts, [&](size_t k) {
        ++runs[k];
        if (k % 7 == 3) throw std::runtime_error("part " + std::to_string(k));
      });
      ASSERT_EQ(failures.size(), parts);
      for (size_t k = 0; k < parts; ++k) {
        EXPECT_EQ(runs[k], 1) << k;
        if (k % 7 != 3) {
          EXPECT_FALSE(failures[k]) << k;
          continue;
        }
        ASSERT_TRUE(failures[k]) << k;
        try {
          std::rethrow_exception(failures[k]);
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()), "part " + std::to_string(k));
        }
      }
    }
  }
}

// Parts that wait for parts of their own, more of them than there are threads: the waiting
// threads take what no helper has taken, so every level finishes.
TEST(WorkerPool, PartsThatRunPartsFinish) {
  for (int32_t helpers : {0, 1, 2, 5}) {
    SCOPED_TRACE(helpers);
    WorkerPool pool(helpers);
    std::atomic<int> leaves{0};
    pool.run_parts(6, [&](size_t) {
      pool.run_parts(4, [&](size_t) { pool.run_parts(3, [&](size_t) { ++leaves; }); });
    });
    EXPECT_EQ(leaves, 6 * 4 * 3);
  }
}

// Four parts on three helpers and the caller, each waiting until all four have begun: only
// threads that really run at once get past it.
TEST(WorkerPool, HelpersRunPartsAtOnce) {
  WorkerPool pool(3);
  std::mutex mutex;
  std::condition_variable all_in;
  int started = 0;
  std::vector<int> met(4, 0);
  pool.run_parts(4, [&](size_t k) {
    std::unique_lock<std::mutex> lock(mutex);
    ++started;
    all_in.notify_all();
    met[k] = all_in.wait_for(lock, std::chrono::seconds(20), [&] { return started == 4; });
  });
  EXPECT_EQ(met, std::vector<int>(4, 1));
}

TEST(WorkerPool, EndsWhileItsHelpersAreStillStarting) {
  for (int i = 0; i < 20; ++i) {
    WorkerPool pool(6);
    if (i % 2 == 0) pool.run_parts(3, [](size_t) {});
  }
}

TEST(WorkerPool, WithoutAPoolThePartsRunHereInOrder) {
  std::vector<size_t> order;
  std::vector<std::exception_ptr> failures = run_parts(nullptr, 4, [&](size_t k) {
    order.push_back(k);
    if (k == 2) throw std::runtime_error("two");
  });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_TRUE(failures[2] && !failures[0] && !failures[1] && !failures[3]);
}

// What the first failing part threw comes out, whatever the later parts threw; every part runs.
// A lone part runs on the caller's thread.
TEST(WorkerPool, RunPartsOrThrowPassesOnTheFirstFailure) {
  WorkerPool pool(2);
  for (WorkerPool* workers : {static_cast<WorkerPool*>(nullptr), &pool}) {
    for (size_t parts : {1u, 2u, 5u}) {
      SCOPED_TRACE(std::to_string(parts) + " parts" + (workers ? " on a pool" : ""));
      std::atomic<int> ran{0};
      std::thread::id where;
      try {
        run_parts_or_throw(workers, parts, [&](size_t k) {
          ++ran;
          if (parts == 1) where = std::this_thread::get_id();
          if (k >= parts / 2) throw std::runtime_error("part " + std::to_string(k));
        });
        ADD_FAILURE() << "nothing thrown";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "part " + std::to_string(parts / 2));
      }
      EXPECT_EQ(ran, static_cast<int>(parts));
      if (parts == 1) {
        EXPECT_EQ(where, std::this_thread::get_id());
      }
    }
    std::atomic<int> ran{0};
    run_parts_or_throw(workers, 3, [&](size_t) { ++ran; });
    EXPECT_EQ(ran, 3);
  }
}

}  // namespace
}  // namespace lexicomp
