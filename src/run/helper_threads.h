#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace lexicomp {

// Start `work` on a thread of its own, kept in `threads`; false when the system gives no more
// threads (a limit on them, or on memory for their stacks). The caller then does the work
// itself: a run may only get slower for want of threads, never fail.
template <typename Work>
bool start_helper(std::vector<std::thread>& threads, const Work& work) {
  try {
    threads.emplace_back(work);
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace lexicomp
