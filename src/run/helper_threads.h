#pragma once

#include <exception>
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

// Run work(0) .. work(parts - 1): work(0) on this thread, the others on threads of their own
// where the system gives them, else here too. Returns once every part is done, with what each
// threw, by part, for the caller to pass on in its own order.
template <typename Work>
std::vector<std::exception_ptr> run_parts(size_t parts, const Work& work) {
  std::vector<std::exception_ptr> failures(parts);
  auto part = [&work, &failures](size_t k) {
    try {
      work(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  for (size_t k = 1; k < parts; ++k) {
    if (!start_helper(helpers, [&part, k] { part(k); })) part(k);
  }
  part(0);
  for (std::thread& helper : helpers) helper.join();
  return failures;
}

}  // namespace lexicomp
