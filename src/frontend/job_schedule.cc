/*
 * Works out how run_jobs shares out its threads: how many jobs start together, in what order, and
 * how many threads each may take.
 */
#include "frontend/job_schedule.h"

#include <algorithm>
#include <cstdio>

namespace lexicomp {

size_t jobs_at_once(size_t count, int32_t jobs) {
  return std::min(count, static_cast<size_t>(std::max(jobs, 1)));
}

std::vector<size_t> largest_first(const std::vector<uintmax_t>& sizes, size_t leading) {
  std::vector<size_t> order(leading + sizes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(leading), order.end(),
                   [&](size_t a, size_t b) { return sizes[a - leading] > sizes[b - leading]; });
  return order;
}

int32_t job_threads(int32_t jobs, size_t count, size_t taken, int32_t running) {
  const int32_t threads = std::max(jobs, 1);
  if (taken < count) {
    return std::max<int32_t>(threads / static_cast<int32_t>(std::min<size_t>(count, threads)), 1);
  }
  // The caller is itself among `running`, hence the 1 added back: 8 threads with 3 running give 8
  // - 3 + 1 = 6.
  return std::max(threads - running + 1, 1);
}

void print_to_stderr(std::string_view messages) {
  std::fwrite(messages.data(), 1, messages.size(), stderr);
}

}  // namespace lexicomp
