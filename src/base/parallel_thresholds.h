#pragma once

#include <algorithm>
#include <cstddef>

namespace lexicomp {

// How much work makes another thread worth its cost (waking it, about 12 us, the
// micro-benchmark BM_LendAPart; its first page faults; the merge): a pass makes one more part
// per this many bytes of its input, up to the threads it has. Chosen by timing whole runs
// built with other values, 21 interleaved runs each on 15 CPUs, of bench/generate.py's files
// of 6,000 and 20,000 strings (0.4 and 1.3 MB; at 60,000 every value gives all threads
// work): 128 and 256 KiB gave the master run 10.8 and 18.6 ms and the translation run 14.6
// and 26.4 ms; 64 to 512 KiB for the parse, 128 KiB to 1 MiB for the pack, were as fast or up
// to 7% slower, never faster beyond the noise.

// The version pass's parse of the master texts.
inline constexpr size_t PARSE_BYTES_PER_PART = 128 << 10;
// The scan of a language file's lines before they are handled in order.
inline constexpr size_t READ_BYTES_PER_PART = 128 << 10;
// The encoding of a pack, counted in the bytes of the files it is encoded from.
inline constexpr size_t PACK_BYTES_PER_PART = 256 << 10;
// A run starts a helper thread per this many bytes of its largest pass's input, the most any
// pass can give work to.
inline constexpr size_t BYTES_PER_HELPER =
    std::min({READ_BYTES_PER_PART, PARSE_BYTES_PER_PART, PACK_BYTES_PER_PART});

}  // namespace lexicomp
