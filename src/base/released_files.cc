#include "base/released_files.h"

#include <unistd.h>

#include <new>
#include <system_error>

namespace lexicomp {

void ReleasedFiles::release(int fd) {
  if (fd < 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.push_back(fd);
  if (idle_ == 0 && closers_.size() < MAX_CLOSERS) {
    // The thread is made inside emplace_back: a vector that cannot grow throws before any
    // thread exists, so a failure here never leaves a running thread without its handle.
    try {
      closers_.emplace_back([this] { close_queued(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  if (closers_.empty()) {
    // No closer could start: the handle is closed here.
    queue_.pop_back();
    lock.unlock();
    ::close(fd);
    return;
  }
  lock.unlock();
  wake_.notify_one();
}

void ReleasedFiles::close_queued() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;
    int fd = queue_.front();
    queue_.pop_front();
    lock.unlock();
    ::close(fd);
    lock.lock();
  }
}

void ReleasedFiles::finish() {
  std::vector<std::thread> closers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
    closers.swap(closers_);
  }
  wake_.notify_all();
  // Each closer empties the queue before it returns.
  for (std::thread& closer : closers) closer.join();
  std::lock_guard<std::mutex> lock(mutex_);
  finishing_ = false;
}

}  // namespace lexicomp
