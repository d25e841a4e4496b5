#pragma once

#include <mutex>
#include <thread>
#include <vector>

namespace lexicomp {

// The files that outputs replaced, let go of in the background. A file system frees a
// replaced file's blocks when its last handle closes, and one mounted to discard them waits
// for the disk there, a millisecond or more per file: parallel jobs that each waited would
// leave their CPUs idle meanwhile. Every handle given is closed once finish() returns.
class ReleasedFiles {
 public:
  ReleasedFiles() = default;
  ~ReleasedFiles() { finish(); }
  ReleasedFiles(const ReleasedFiles&) = delete;
  ReleasedFiles& operator=(const ReleasedFiles&) = delete;

  // Close `fd` on a thread of its own, so that the closes overlap; here when none starts.
  void release(int fd);
  // Wait until every handle given is closed.
  void finish();

 private:
  std::mutex mutex_;
  std::vector<std::thread> closers_;
};

}  // namespace lexicomp
