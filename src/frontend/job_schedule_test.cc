#include "frontend/job_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/diagnostics.h"

namespace lexicomp {
namespace {

// A door that one job opens and others wait at. The wait gives up after a while, so that a
// scheduler that never lets the opener run fails the test rather than hanging it.
class Door {
 public:
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return opened_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Two lines, so that a block split or interleaved with another shows.
std::string block(size_t i) {
  std::string name = "job " + std::to_string(i);
  return name + ": first\n" + name + ": second\n";
}

// The blocks of jobs 0 to count - 1.
std::vector<std::string> blocks(size_t count) {
  std::vector<std::string> all;
  for (size_t i = 0; i < count; ++i) all.push_back(block(i));
  return all;
}

std::vector<size_t> in_order(size_t count) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  return order;
}

// A print that keeps each block it is given.
auto keep_in(std::vector<std::string>& printed) {
  return [&printed](std::string_view messages) { printed.emplace_back(messages); };
}

TEST(JobSchedule, JobsAtOnceAreAtLeastOneAndNeverMoreThanTheJobs) {
  const struct {
    size_t count;
    int32_t jobs;
    size_t at_once;
  } cases[] = {
      {0, 4, 0}, {0, 0, 0}, {5, 0, 1}, {5, -3, 1}, {5, 1, 1}, {3, 8, 3}, {8, 3, 3}, {8, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " jobs, --jobs=" << c.jobs);
    EXPECT_EQ(jobs_at_once(c.count, c.jobs), c.at_once);
  }
}

TEST(JobSchedule, LargestFirstAfterTheLeadingJobsEqualSizesInIndexOrder) {
  const struct {
    std::vector<uintmax_t> sizes;
    size_t leading;
    std::vector<size_t> order;
  } cases[] = {
      {{}, 0, {}},
      {{}, 1, {0}},
      {{5}, 0, {0}},
      {{10, 30, 20}, 0, {1, 2, 0}},
      {{10, 30, 20}, 1, {0, 2, 3, 1}},
      // The leading job stays first however large the translations.
      {{1u << 30}, 1, {0, 1}},
      {{7, 9, 7, 9, 7}, 0, {1, 3, 0, 2, 4}},
      {{7, 9, 7, 9, 7}, 1, {0, 2, 4, 1, 3, 5}},
      // Files without a size count as empty.
      {{0, 4, 0}, 0, {1, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizes.size() << " sizes, " << c.leading << " leading");
    EXPECT_EQ(largest_first(c.sizes, c.leading), c.order);
  }
}

// Enough files that an unstable sort would reorder those of equal size.
TEST(JobSchedule, LargestFirstKeepsManyEqualSizesInIndexOrder) {
  std::vector<uintmax_t> sizes;
  for (size_t i = 0; i < 200; ++i) sizes.push_back((i * 7) % 3);
  for (size_t leading : {0u, 1u}) {
    SCOPED_TRACE(leading);
    std::vector<size_t> expected = in_order(leading);
    for (uintmax_t size : {2u, 1u, 0u}) {
      for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] == size) expected.push_back(leading + i);
      }
    }
    EXPECT_EQ(largest_first(sizes, leading), expected);
  }
}

TEST(JobSchedule, JobThreadsOneEachWhileJobsAreLeftThenTheIdleOnesToo) {
  const struct {
    int32_t jobs;
    size_t count;
    size_t taken;
    int32_t running;
    int32_t threads;
  } cases[] = {
      {8, 20, 3, 3, 1},   // jobs left to start: one each
      {8, 20, 8, 1, 1},   // even when the others have not begun theirs yet
      {8, 2, 1, 1, 4},    // fewer jobs than threads: an even split
      {8, 3, 2, 2, 2},    // rounded down
      {8, 20, 20, 3, 6},  // all started: its own and the idle ones
      {8, 20, 23, 1, 8},  // the last one running, asked after others found nothing to take
      {8, 20, 20, 8, 1}, {1, 5, 1, 1, 1},
      {1, 5, 5, 1, 1},   {0, 5, 1, 1, 1},  // --jobs below one is one
      {-4, 5, 5, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "--jobs=" << c.jobs << ", " << c.taken << " of " << c.count
                                    << " taken, " << c.running << " running");
    EXPECT_EQ(job_threads(c.jobs, c.count, c.taken, c.running), c.threads);
  }
}

// Results of a type of the caller's, by index, whatever the start order.
TEST(JobSchedule, RunsEveryJobOnceAndPrintsTheirMessagesInIndexOrder) {
  for (int32_t helpers : {0, 1, 3}) {
    WorkerPool pool(helpers);
    for (int32_t jobs : {1, 2, 4, 9}) {
      for (size_t count : {0u, 1u, 2u, 7u}) {
        SCOPED_TRACE(testing::Message()
                     << helpers << " helpers, --jobs=" << jobs << ", " << count << " jobs");
        std::vector<size_t> start_order = in_order(count);
        std::reverse(start_order.begin(), start_order.end());
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::string> printed;
        std::vector<std::string> results = run_jobs<std::string>(
            pool, start_order, jobs,
            [&](size_t i, std::string& messages, const JobThreads&) {
              ++runs[i];
              messages = block(i);
              return "result " + std::to_string(i);
            },
            keep_in(printed));
        ASSERT_EQ(results.size(), count);
        for (size_t i = 0; i < count; ++i) {
          EXPECT_EQ(runs[i], 1) << i;
          EXPECT_EQ(results[i], "result " + std::to_string(i));
        }
        EXPECT_EQ(printed, blocks(count));
      }
    }
  }
}

// Each job waits for the one after it, so they finish last to first; a scheduler that printed
// in the order jobs finish would print backwards.
TEST(JobSchedule, JobsThatFinishOutOfOrderArePrintedInIndexOrder) {
  const struct {
    int32_t helpers;
    std::vector<size_t> start_order;  // never a waiter before its opener with too few threads
  } cases[] = {
      {0, {2, 1, 0}}, {1, {2, 1, 0}}, {1, {1, 2, 0}}, {3, {0, 1, 2}}, {3, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.helpers << " helpers, start order " << c.start_order[0]
                                    << c.start_order[1] << c.start_order[2]);
    WorkerPool pool(c.helpers);
    std::vector<Door> done(3);
    std::mutex mutex;
    std::vector<size_t> finished;
    std::vector<std::string> printed;
    std::vector<bool> waited = run_jobs<bool>(
        pool, c.start_order, 3,
        [&](size_t i, std::string& messages, const JobThreads&) {
          messages = block(i);
          bool ok = i + 1 == done.size() || done[i + 1].wait();
          {
            std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(i);
          }
          done[i].open();
          return ok;
        },
        keep_in(printed));
    EXPECT_EQ(waited, std::vector<bool>(3, true));
    EXPECT_EQ(finished, (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(printed, blocks(3));
  }
}

// The last job waits until the first two are printed: a scheduler that held every block
// until all jobs are done would keep it waiting.
TEST(JobSchedule, PrintsEachJobAsSoonAsItAndThoseBeforeItAreDone) {
  for (int32_t helpers : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << helpers << " helpers");
    WorkerPool pool(helpers);
    Door two_out;
    std::vector<std::string> printed;
    std::vector<bool> waited = run_jobs<bool>(
        pool, in_order(3), 3,
        [&](size_t i, std::string& messages, const JobThreads&) {
          messages = block(i);
          return i != 2 || two_out.wait();
        },
        [&](std::string_view messages) {
          printed.emplace_back(messages);
          if (printed.size() == 2) two_out.open();
        });
    EXPECT_EQ(waited, std::vector<bool>(3, true));
    EXPECT_EQ(printed, blocks(3));
  }
}

// The first jobs wait until --jobs of them have begun: only jobs that really run at once meet.
// Then they hold the threads a moment, while the pool has idle ones: no job beyond them may
// begin meanwhile. With a right scheduler that wait always runs out.
TEST(JobSchedule, RunsAsManyJobsAtOnceAsAskedAndNoMore) {
  WorkerPool pool(5);
  for (int32_t jobs : {1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "--jobs=" << jobs);
    std::mutex mutex;
    std::condition_variable changed;
    int32_t entered = 0;
    int32_t inside = 0;
    int32_t most = 0;
    std::vector<bool> met = run_jobs<bool>(
        pool, in_order(10), jobs,
        [&](size_t i, std::string&, const JobThreads&) {
          std::unique_lock<std::mutex> lock(mutex);
          ++entered;
          most = std::max(most, ++inside);
          changed.notify_all();
          bool ok = true;
          if (static_cast<int32_t>(i) < jobs) {
            ok = changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered >= jobs; });
            changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return entered > jobs; });
          }
          --inside;
          return ok;
        },
        [](std::string_view) {});
    EXPECT_EQ(met, std::vector<bool>(10, true));
    EXPECT_EQ(most, jobs);
  }
}

TEST(JobSchedule, OneAtATimeTheJobsStartInTheStartOrder) {
  const struct {
    int32_t helpers;
    int32_t jobs;
  } cases[] = {{0, 1}, {1, 1}, {3, 1}, {0, 4}};
  const std::vector<size_t> start_order = {3, 0, 4, 1, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.helpers << " helpers, --jobs=" << c.jobs);
    WorkerPool pool(c.helpers);
    std::mutex mutex;
    std::vector<size_t> started;
    std::vector<std::string> printed;
    run_jobs<int>(
        pool, start_order, c.jobs,
        [&](size_t i, std::string& messages, const JobThreads&) {
          std::lock_guard<std::mutex> lock(mutex);
          started.push_back(i);
          messages = block(i);
          return 0;
        },
        keep_in(printed));
    EXPECT_EQ(started, start_order);
    EXPECT_EQ(printed, blocks(5));
  }
}

// Asked alone on one thread the answers are fixed; on a pool, the jobs wait for one another
// before they ask, so that what is running then is known.
TEST(JobSchedule, TellsEachJobTheThreadsItMayTake) {
  const struct {
    int32_t jobs;
    size_t count;
    std::vector<int32_t> told;
  } alone[] = {
      {2, 3, {1, 1, 2}},  // one each while jobs are left to start, then all for the last
      {8, 2, {4, 8}},     // fewer jobs than threads: an even split, then all for the last
      {1, 3, {1, 1, 1}},
  };
  WorkerPool no_helpers(0);
  for (const auto& c : alone) {
    SCOPED_TRACE(testing::Message() << "--jobs=" << c.jobs << ", " << c.count << " jobs");
    std::vector<int32_t> told = run_jobs<int32_t>(
        no_helpers, in_order(c.count), c.jobs,
        [](size_t, std::string&, const JobThreads& threads) { return threads(); },
        [](std::string_view) {});
    EXPECT_EQ(told, c.told);
  }

  WorkerPool pool(3);
  Door second_in;
  Door first_out;
  struct Told {
    bool waited = false;
    int32_t threads = 0;
  };
  std::vector<Told> told = run_jobs<Told>(
      pool, in_order(2), 4,
      [&](size_t i, std::string& messages, const JobThreads& threads) {
        messages = block(i);
        Told result;
        if (i == 1) second_in.open();
        // Job 0 asks with both running, job 1 once job 0 is done.
        result.waited = i == 0 ? second_in.wait() : first_out.wait();
        result.threads = threads();
        return result;
      },
      [&](std::string_view messages) {
        if (messages == block(0)) first_out.open();
      });
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].waited && told[1].waited);
  EXPECT_EQ(told[0].threads, 3);
  EXPECT_EQ(told[1].threads, 4);
}

// What a job throws ends the run after that job's messages, as a run of it alone would; the
// first thrower in index order wins, and every job has finished by then.
TEST(JobSchedule, AThrownExceptionEndsTheRunAfterItsJobsMessages) {
  constexpr size_t NONE = SIZE_MAX;
  const struct {
    const char* name;
    std::vector<size_t> throwers;
    std::vector<size_t> start_order;
    size_t waiter;  // waits until `opener` has thrown
    size_t opener;
    size_t wins;
  } cases[] = {
      {"first", {0}, in_order(5), NONE, NONE, 0},
      {"middle", {2}, in_order(5), NONE, NONE, 2},
      {"last", {4}, in_order(5), NONE, NONE, 4},
      {"middle, before the first finishes", {2}, {2, 0, 1, 3, 4}, 0, 2, 2},
      {"two, the later first", {1, 3}, {3, 0, 1, 2, 4}, 1, 3, 1},
  };
  for (const auto& c : cases) {
    for (int32_t helpers : {0, 1, 3}) {
      for (int32_t jobs : {1, 3}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", " << helpers << " helpers, --jobs=" << jobs);
        WorkerPool pool(helpers);
        std::vector<std::atomic<int>> runs(5);
        std::atomic<size_t> finished{0};
        Door thrown;
        std::vector<std::string> printed;
        std::string caught;
        try {
          run_jobs<int>(
              pool, c.start_order, jobs,
              [&](size_t i, std::string& messages, const JobThreads&) {
                ++runs[i];
                messages = block(i);
                if (i == c.waiter && !thrown.wait()) messages += "door stayed shut\n";
                ++finished;
                if (std::find(c.throwers.begin(), c.throwers.end(), i) != c.throwers.end()) {
                  if (i == c.opener) thrown.open();
                  throw std::runtime_error("job " + std::to_string(i));
                }
                return 0;
              },
              keep_in(printed));
        } catch (const std::runtime_error& e) {
          caught = e.what();
        }
        EXPECT_EQ(caught, "job " + std::to_string(c.wins));
        EXPECT_EQ(printed, blocks(c.wins + 1));
        EXPECT_EQ(finished, 5u);
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
      }
    }
  }
}

struct Checked {
  bool fatal = false;
};

// Job 2 meets a fatal problem; with `survive`, it catches it as production's jobs do.
Checked check(size_t i, std::string& messages, bool survive, bool out_of_memory) {
  Diagnostics diag;
  diag.capture = &messages;
  diag.current_file = "lang/" + std::to_string(i) + ".txt";
  diag.current_line = 7;
  diag.report_warning("job %zu", i);
  Checked checked;
  if (i != 2) return checked;
  auto pass = [&] {
    if (out_of_memory) throw std::bad_alloc();
    diag.report_fatal("no room for %s", "the pack");
  };
  if (survive) {
    checked.fatal = !survive_fatal(diag, pass);
  } else {
    pass();
  }
  return checked;
}

std::vector<std::string> warnings(size_t count) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    std::string file = "lang/" + std::to_string(i) + ".txt";
    lines.push_back(file + ":7: Warning: job " + std::to_string(i) + "\n");
  }
  return lines;
}

TEST(JobSchedule, AFatalProblemTheJobSurvivesEndsOnlyThatJob) {
  const struct {
    bool out_of_memory;
    const char* fatal_line;
  } cases[] = {
      {false, "lang/2.txt:7: FATAL: no room for the pack\n"},
      {true, "lang/2.txt:7: FATAL: out of memory\n"},
  };
  for (const auto& c : cases) {
    for (int32_t helpers : {0, 3}) {
      SCOPED_TRACE(testing::Message() << c.fatal_line << helpers << " helpers");
      WorkerPool pool(helpers);
      std::vector<std::string> printed;
      std::vector<Checked> checked = run_jobs<Checked>(
          pool, in_order(5), 3,
          [&](size_t i, std::string& messages, const JobThreads&) {
            return check(i, messages, true, c.out_of_memory);
          },
          keep_in(printed));
      ASSERT_EQ(checked.size(), 5u);
      for (size_t i = 0; i < checked.size(); ++i) EXPECT_EQ(checked[i].fatal, i == 2) << i;
      std::vector<std::string> expected = warnings(5);
      expected[2] += c.fatal_line;
      EXPECT_EQ(printed, expected);
    }
  }
}

TEST(JobSchedule, AFatalProblemThatEscapesItsJobEndsTheRun) {
  for (int32_t helpers : {0, 3}) {
    SCOPED_TRACE(testing::Message() << helpers << " helpers");
    WorkerPool pool(helpers);
    std::vector<std::atomic<int>> runs(5);
    std::vector<std::string> printed;
    EXPECT_THROW(run_jobs<Checked>(
                     pool, in_order(5), 3,
                     [&](size_t i, std::string& messages, const JobThreads&) {
                       ++runs[i];
                       return check(i, messages, false, false);
                     },
                     keep_in(printed)),
                 FatalError);
    std::vector<std::string> expected = warnings(3);
    expected[2] += "lang/2.txt:7: FATAL: no room for the pack\n";
    EXPECT_EQ(printed, expected);
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
  }
}

// A failure outside the jobs, here in print, is not swallowed: it comes out of run_jobs.
TEST(JobSchedule, AFailureOutsideTheJobsIsRethrown) {
  for (int32_t helpers : {0, 3}) {
    for (int32_t jobs : {1, 3}) {
      SCOPED_TRACE(testing::Message() << helpers << " helpers, --jobs=" << jobs);
      WorkerPool pool(helpers);
      std::string caught;
      try {
        run_jobs<int>(
            pool, in_order(4), jobs,
            [&](size_t i, std::string& messages, const JobThreads&) {
              messages = block(i);
              return 0;
            },
            [&](std::string_view messages) {
              if (messages == block(1)) throw std::runtime_error("stderr is gone");
            });
      } catch (const std::runtime_error& e) {
        caught = e.what();
      }
      EXPECT_EQ(caught, "stderr is gone");
    }
  }
}

}  // namespace
}  // namespace lexicomp
