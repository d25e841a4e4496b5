#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lexicomp {

// The files that outputs replaced, let go of in the background. A file system frees a
// replaced file's blocks when its last handle closes, and one mounted to discard them waits
// for the disk there, a millisecond or more per file: parallel jobs that each waited would
// leave their CPUs idle meanwhile. A few closer threads, started as the handles come, take
// them from a queue, so that closes overlap without a thread per file. Every handle given is
// closed once finish() returns.
class ReleasedFiles {
 public:
  ReleasedFiles() = default;
  ~ReleasedFiles() { finish(); }
  ReleasedFiles(const ReleasedFiles&) = delete;
  ReleasedFiles& operator=(const ReleasedFiles&) = delete;

  // Close `fd` on a closer; here when none can start. A negative `fd` is no handle.
  void release(int fd);
  // Wait until every handle given is closed.
  void finish();

  // The most closers at once.
  static constexpr size_t MAX_CLOSERS = 4;

 private:
  void close_queued();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<int> queue_;
  size_t idle_ = 0;  // closers waiting for a handle
  bool finishing_ = false;
  std::vector<std::thread> closers_;
};

}  // namespace lexicomp
