#include "base/worker_pool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace lexicomp {
namespace {

// Start `work` on `thread`; false when the system gives no more threads (a limit on them, or
// on memory for their stacks). The run then only gets slower, it never fails.
template <typename Work>
bool start_thread(std::thread& thread, const Work& work) {
  try {
    thread = std::thread(work);
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

struct WorkerPool::Batch {
  Batch(PartWork w, size_t n) : work(w), parts(n), failures(n) {}
  PartWork work;
  const size_t parts;
  size_t taken = 0;     // the lock held
  size_t finished = 0;  // the lock held
  std::vector<std::exception_ptr> failures;
  std::condition_variable done;
};

WorkerPool::WorkerPool(int32_t helpers) {
  if (helpers <= 0) return;
  // The first helper starts the others and then serves too.
  start_thread(starter_, [this, helpers] {
    start_helpers(helpers - 1);
    serve();
  });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // No helper is added once the starter is back.
  if (starter_.joinable()) starter_.join();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::start_helpers(int32_t count) {
  // Room for every helper first: a started thread that could not be kept would end the process
  // when it was destroyed, and a failure here is a helper's own, with nobody to catch it.
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    helpers_.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    std::thread helper;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    if (!start_thread(helper, [this] { serve(); })) return;
    std::lock_guard<std::mutex> lock(mutex_);
    helpers_.push_back(std::move(helper));
  }
}

bool WorkerPool::take(Batch& batch, size_t& part) {
  if (batch.taken == batch.parts) return false;
  part = batch.taken++;
  // With 3 parts, the call that hands out part 2 removes the batch, so a batch in open_ always has
  // a part left.
  if (batch.taken == batch.parts) open_.erase(std::find(open_.begin(), open_.end(), &batch));
  return true;
}

void WorkerPool::run_part(Batch& batch, size_t part) {
  try {
    batch.work(part);
  } catch (...) {
    // An exception that left a helper's thread function would end the process, so it is kept for
    // the caller.
    batch.failures[part] = std::current_exception();
  }
}

void WorkerPool::finish(Batch& batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The batch's owner returns only after it has this lock again: nothing here outlives it.
  if (++batch.finished == batch.parts) batch.done.notify_all();
}

void WorkerPool::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !open_.empty(); });
    // Stopping alone does not end a helper; it first takes what is still open.
    if (open_.empty()) return;
    Batch& batch = *open_.front();
    size_t part = 0;
    // This cannot fail: the lock has been held since the queue was seen non-empty.
    take(batch, part);
    lock.unlock();
    run_part(batch, part);
    finish(batch);
    lock.lock();
  }
}

std::vector<std::exception_ptr> WorkerPool::run_parts(size_t parts, PartWork work) {
  Batch batch(work, parts);
  if (parts == 1) run_part(batch, 0);
  if (parts <= 1) return std::move(batch.failures);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(&batch);
  }
  wake_.notify_all();
  for (;;) {
    size_t part = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!take(batch, part)) break;
    }
    run_part(batch, part);
    finish(batch);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  batch.done.wait(lock, [&] { return batch.finished == batch.parts; });
  return std::move(batch.failures);
}

std::vector<std::exception_ptr> run_parts(WorkerPool* pool, size_t parts, PartWork work) {
  if (pool != nullptr) return pool->run_parts(parts, work);
  std::vector<std::exception_ptr> failures(parts);
  for (size_t k = 0; k < parts; ++k) {
    try {
      work(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  }
  return failures;
}

size_t first_failure(const std::vector<std::exception_ptr>& failures) {
  size_t k = 0;
  while (k < failures.size() && !failures[k]) ++k;
  return k;
}

void rethrow_first_failure(const std::vector<std::exception_ptr>& failures) {
  size_t k = first_failure(failures);
  if (k < failures.size()) std::rethrow_exception(failures[k]);
}

void run_parts_or_throw(WorkerPool* pool, size_t parts, PartWork work) {
  if (parts == 1) {
    work(0);
    return;
  }
  rethrow_first_failure(run_parts(pool, parts, work));
}

}  // namespace lexicomp
