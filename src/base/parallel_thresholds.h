#pragma once

#include <algorithm>
#include <cstddef>

namespace lexicomp {

// How much work makes another thread worth its cost (waking it, its first page faults, the
// merge): a pass splits its input into parts of at least this many bytes. Chosen by timing
// the pass alone on the benchmark's master of 60,000 strings (3.3 MB) and its pack.

// The version pass's parse of the master texts.
inline constexpr size_t PARSE_BYTES_PER_PART = 128 << 10;
// The encoding of a pack, counted in the bytes of the files it is encoded from.
inline constexpr size_t PACK_BYTES_PER_PART = 256 << 10;
// A run starts a helper thread per this many bytes of its largest pass's input, the most any
// pass can give work to.
inline constexpr size_t BYTES_PER_HELPER = std::min(PARSE_BYTES_PER_PART, PACK_BYTES_PER_PART);

}  // namespace lexicomp
