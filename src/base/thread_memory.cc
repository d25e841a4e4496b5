#include "base/thread_memory.h"

#include <climits>  // also says which C library this is
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lexicomp {

void keep_freed_memory() {
#if defined(__GLIBC__)
  // Large blocks come from the heap too, not from maps of their own that each free unmaps;
  // heaps grow in large steps and never shrink. Memory reserved but never touched costs none.
  constexpr int LARGE_BLOCK = 32 << 20;
  constexpr int GROWTH_STEP = 16 << 20;
  mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_TOP_PAD, GROWTH_STEP);
  // Each heap past the first reserves 64 MiB of address space, and threads that meet at the
  // allocator make more of them, up to eight a core: --all of a 790 KB master under a 256 MiB
  // address-space limit ran out of memory in 23 runs of 50 on a busy machine with 9 MB resident.
  // With two heaps it ran in all 50, and --all of 20 translations of 60,000 strings took the
  // same time and memory (median 124 ms against 126 ms, 176 MB resident either way).
  mallopt(M_ARENA_MAX, 2);
#endif
}

void prefer_huge_pages(void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // The size of a huge page on x86-64 and of the common arm64 kernels; a buffer that cannot
  // hold one aligned huge page would only split the memory map for nothing.
  constexpr uintptr_t HUGE_PAGE = 2 << 20;
  const uintptr_t start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t end = (start + size) & ~(HUGE_PAGE - 1);
  // Advice, not a demand: where the system has none to give, the buffer keeps small pages.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace lexicomp
