#include "base/thread_memory.h"
#include "frontend/lexicomp_main.h"

int main(int argc, char* argv[]) {
  // The allocator is the process's: only the program, never a pass, decides how it behaves.
  lexicomp::keep_freed_memory();
  return lexicomp::lexicomp_main(argc, argv);
}
