#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace lexicomp {

// The work of a pass's parts, called with a part's number: a reference to the caller's
// callable, which outlives the call it is passed to. Unlike a std::function, it allocates
// nothing, however much the callable captures: a small run made one for each of its passes.
class PartWork {
 public:
  template <typename Work>
  requires(!std::is_same_v<std::remove_cvref_t<Work>, PartWork>) PartWork(Work&& work)
      : work_(const_cast<void*>(static_cast<const void*>(&work))), call_([](void* w, size_t part) {
          (*static_cast<std::remove_reference_t<Work>*>(w))(part);
        }) {}
  void operator()(size_t part) const { call_(work_, part); }

 private:
  void* work_;
  void (*call_)(void*, size_t);
};

// Threads started once for a whole run and lent to each of its parallel passes. Starting a
// thread, and its first allocation, can take a millisecond on a busy machine: started here,
// they start while the master file is read, not inside the passes that need them.
class WorkerPool {
 public:
  // Starts up to `helpers` threads in the background (one starts the others), so that the
  // caller goes on at once; fewer, or none, where the system gives no more.
  explicit WorkerPool(int32_t helpers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Run work(0) .. work(parts - 1), each once, on this thread and on whichever helpers are
  // idle; returns once every part is done, with what each threw, by part, for the caller to
  // pass on in its own order. A part may run parts of its own: the thread that waits for
  // them takes those no helper has taken, so nothing waits for a thread that never comes.
  std::vector<std::exception_ptr> run_parts(size_t parts, PartWork work);

 private:
  struct Batch;
  void start_helpers(int32_t count);
  void serve();
  // Take the next part of `batch` (the lock held); false when all are taken.
  bool take(Batch& batch, size_t& part);
  static void run_part(Batch& batch, size_t part);
  void finish(Batch& batch);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch*> open_;  // batches with parts no thread has taken yet
  bool stopping_ = false;
  std::vector<std::thread> helpers_;  // added by the starter, joined after it
  std::thread starter_;
};

// Run work(0) .. work(parts - 1) on `pool`, or all on this thread without one.
std::vector<std::exception_ptr> run_parts(WorkerPool* pool, size_t parts, PartWork work);

// The index of the first part that failed, or failures.size() when none did.
size_t first_failure(const std::vector<std::exception_ptr>& failures);
// Rethrow what the first part that failed threw; nothing when none did. Parts pass on their
// failures through here, in part order, as one thread running them all would have.
void rethrow_first_failure(const std::vector<std::exception_ptr>& failures);
// run_parts, then rethrow_first_failure. A single part runs here and what it throws passes on
// as thrown: caught and thrown again, it was unwound twice, and a run's passes are mostly one
// part.
void run_parts_or_throw(WorkerPool* pool, size_t parts, PartWork work);

}  // namespace lexicomp
