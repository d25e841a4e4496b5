#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_pool.h"

namespace lexicomp {

// How many of `count` jobs run at once under --jobs=`jobs`: the first that many of the start
// order start together.
size_t jobs_at_once(size_t count, int32_t jobs);

// A start order for `leading` jobs that go before the translations (0 or 1), then one job per
// translation of the `sizes` given: the leading ones, then the translations from the largest
// file down, equal sizes in index order, so that the last to start are the shortest.
std::vector<size_t> largest_first(const std::vector<uintmax_t>& sizes, size_t leading);

// The threads a job may take for its passes, asked as it comes to each.
using JobThreads = std::function<int32_t()>;

// What JobThreads answers under --jobs=`jobs` once `taken` of `count` jobs have been taken to
// start and `running` are running: one each while jobs are left to start (an even split when
// there are fewer jobs than threads), then its own and every one without a job, as the last
// jobs would leave most idle.
int32_t job_threads(int32_t jobs, size_t count, size_t taken, int32_t running);

// Writes a job's messages to stderr, as the run prints them.
void print_to_stderr(std::string_view messages);

// Run jobs 0 to start_order.size() - 1 (start_order is a permutation of them) on `workers`,
// this thread among them, `jobs` at once, taken in start order; returns their results by
// index (a Result is default-constructed, then assigned what its job returns).
// job(i, messages, threads) is called once for each, from any thread, several at once;
// it writes its messages to `messages`, never to stderr. print(messages) gets each job's
// messages, one job at a time and in index order, as soon as that job and every one before it
// are done: the output is the same whatever the timing.
//
// A fatal problem ends only its job when the job catches it: it runs under survive_fatal
// (base/diagnostics.h) with its Diagnostics capturing into `messages`, and returns a Result
// that says FATAL. Anything a job lets escape, FatalError included, ends the run as a run of
// that job alone would: its messages and those before it are printed, none after; every job
// still runs, and the exception of the first such job in index order is rethrown once every
// thread is back. An exception from outside the jobs (the pool, print) is rethrown too.
template <typename Result, typename Job, typename Print>
std::vector<Result> run_jobs(WorkerPool& workers, const std::vector<size_t>& start_order,
                             int32_t jobs, Job job, Print print) {
  const size_t count = start_order.size();
  struct Slot {
    Result result;
    std::string messages;       // until printed
    std::exception_ptr thrown;  // what the job let escape
    bool done = false;          // under the lock
  };
  std::vector<Slot> slots(count);
  std::mutex mutex;
  size_t printed = 0;     // under the lock: jobs whose messages are out
  size_t ending = count;  // under the lock: the job whose exception ends the run, once out
  std::atomic<size_t> taken{0};
  std::atomic<int32_t> running{0};
  const JobThreads threads = [&] { return job_threads(jobs, count, taken.load(), running.load()); };
  auto work = [&](size_t) {
    for (size_t started; (started = taken.fetch_add(1)) < count;) {
      const size_t i = start_order[started];
      Slot& slot = slots[i];
      ++running;
      try {
        slot.result = job(i, slot.messages, threads);
      } catch (...) {
        slot.thrown = std::current_exception();
      }
      --running;
      std::lock_guard<std::mutex> lock(mutex);
      slot.done = true;
      // Whoever finishes the next job to print prints it, and every one done behind it.
      for (; printed < count && ending == count && slots[printed].done; ++printed) {
        Slot& out = slots[printed];
        print(std::string_view(out.messages));
        out.messages = std::string();
        if (out.thrown) ending = printed;
      }
    }
  };
  rethrow_first_failure(workers.run_parts(jobs_at_once(count, jobs), work));
  if (ending != count) std::rethrow_exception(slots[ending].thrown);
  std::vector<Result> results;
  results.reserve(count);
  for (Slot& slot : slots) results.push_back(std::move(slot.result));
  return results;
}

}  // namespace lexicomp
