#include "base/thread_memory.h"

#include <climits>  // also says which C library this is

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
#endif
}

}  // namespace lexicomp
