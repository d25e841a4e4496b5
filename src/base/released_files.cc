#include "base/released_files.h"

#include <unistd.h>

#include <new>
#include <system_error>

namespace lexicomp {

void ReleasedFiles::release(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    closers_.emplace_back([fd] { ::close(fd); });
  } catch (const std::system_error&) {
    ::close(fd);
  } catch (const std::bad_alloc&) {
    ::close(fd);
  }
}

void ReleasedFiles::finish() {
  std::vector<std::thread> closers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closers.swap(closers_);
  }
  for (std::thread& closer : closers) closer.join();
}

}  // namespace lexicomp
