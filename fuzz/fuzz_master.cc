// Arbitrary bytes as the master file.
#include <cstddef>
#include <cstdint>

#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lexicomp::fuzzing::master_run({reinterpret_cast<const char*>(data), size});
  return 0;
}
