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
// The scan of a language file's lines before they are handled in order; below it a file is
// scanned as its lines are handled, with no thread and no record. Chosen by timing whole runs
// of one build that read the value from its environment, interleaved on 15 CPUs under a load
// of 22 to 30: at 20,000 strings (31 runs) 32 to 128 KiB gave the master run 17.8 to 18.0 ms
// and the translation run 22.5 to 22.9 ms, 256 KiB 18.2 and 24.0, 512 KiB 18.6 and 24.6, one
// piece 19.2 and 26.5; at 6,000 strings (51 runs) every value was within the noise (master
// 10.5 to 11.3 ms, translation 12.0 to 12.7 ms). The largest of the fastest values.
inline constexpr size_t READ_BYTES_PER_PART = 128 << 10;
// The encoding of a pack, counted in the bytes of the files it is encoded from.
inline constexpr size_t PACK_BYTES_PER_PART = 256 << 10;
// The PO texts of --export-po, counted in the bytes of the master's PO texts and the
// translation's texts they are built from; the reading of a PO file and the taking of its
// entries by --import-po, in the bytes of the file. Chosen by timing builds with other values,
// 31 interleaved runs each on 15 CPUs (load 13 to 17), of the export of bench/generate.py's
// translation and the import of its PO file at 6,000 and 20,000 strings: 64 and 256 KiB were
// as fast as each other (export 11.1 and 11.7 ms, 24.7 and 25.2 ms; import 16.0 and 15.7 ms,
// 35.0 and 35.1 ms), 1 MiB up to 16% slower; at 600 strings, one part, both as fast as before
// the parts (export 3.8 ms against 4.5, import 5.5 against 5.8).
inline constexpr size_t PO_BYTES_PER_PART = 256 << 10;
// A run starts a helper thread per this many bytes of its largest pass's input, the most any
// pass can give work to.
inline constexpr size_t BYTES_PER_HELPER =
    std::min({READ_BYTES_PER_PART, PARSE_BYTES_PER_PART, PACK_BYTES_PER_PART});

}  // namespace lexicomp
