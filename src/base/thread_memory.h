#pragma once

#include <cstddef>

namespace lexicomp {

// Have the allocator keep the memory that a run frees for the next allocations, instead of
// giving it back to the system and asking for it again. Every return and every growth of
// a heap changes the memory map, which stops each other thread at its next page fault; with
// translations compiled in parallel that costs more than their work. Harmless with one thread.
void keep_freed_memory();

// Ask for huge pages behind a large buffer about to be filled, where the system gives them
// only when asked. An export of 21 PO files at 60,000 strings faulted in 96,000 small pages,
// and its exit took 70 to 80 ms to free them; with huge pages, 52,000 faults and 30 to 36 ms,
// and the files read in them, a median of 194 ms to 183 ms for the export, 137 to 128 ms for
// an import of 60,000 entries.
// Only the whole pages inside [data, data + size) are advised; a small buffer is left alone.
void prefer_huge_pages(void* data, size_t size);

}  // namespace lexicomp
