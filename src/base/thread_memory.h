#pragma once

#include <cstddef>

namespace lexicomp {

// Have the allocator keep the memory that a run frees for the next allocations, instead of
// giving it back to the system and asking for it again. Every return and every growth of
// a heap changes the memory map, which stops each other thread at its next page fault; with
// translations compiled in parallel that costs more than their work. Harmless with one thread.
// Threads share two heaps, so that the address space a run maps stays near what it uses.
void keep_freed_memory();

// Ask for huge pages behind a large buffer about to be filled, where the system gives them
// only when asked. At 60,000 strings an export of 21 PO files faulted in 96,000 small pages,
// and its exit took 70 to 80 ms to free them; in huge pages, 52,000 faults and 30 to 36 ms.
// Only the whole huge pages inside [data, data + size) are advised; a small buffer is left alone.
void prefer_huge_pages(void* data, size_t size);

}  // namespace lexicomp
