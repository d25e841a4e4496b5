#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/byte_sink.h"
#include "run/run.h"
#include "run/untranslated_mode.h"

namespace lexicomp {

inline constexpr uint32_t PACK_IDENT = 0x474E414C;  // "LANG" in little-endian byte order
inline constexpr size_t PACK_HEADER_SIZE = 156;
inline constexpr int MAX_CASE_VARIANTS = 255;  // their count is one byte
// Put in front of an untranslated string's body under -t.
inline constexpr char TODO_MARK[] = "<TODO> ";

// Sizes below 0xC0 take one byte, up to 0x3FFF two (0xC0 + high bits first); larger ones are
// fatal "string too long".
void write_size_prefix(ByteSink& out, uint32_t size, Diagnostics& diag);

// The whole pack: header, a record per slot up to each group's extent, a closing zero byte.
// Encoded on up to run.threads threads, with every message as from one, in slot order.
std::string language_pack_bytes(Run& run, UntranslatedMode mode);
// The same bytes in pieces, one behind the other, as the threads made them: written as they
// are, they spare a copy of the whole pack.
std::vector<std::string> language_pack_pieces(Run& run, UntranslatedMode mode);

}  // namespace lexicomp
