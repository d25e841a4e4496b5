#pragma once

namespace lexicomp {

// Have the allocator keep the memory that a run frees for the next allocations, instead of
// giving it back to the system and asking for it again. Every return and every growth of
// a heap changes the memory map, which stops each other thread at its next page fault; with
// translations compiled in parallel that costs more than their work. Harmless with one thread.
void keep_freed_memory();

}  // namespace lexicomp
