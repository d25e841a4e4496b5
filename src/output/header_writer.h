#pragma once

#include <string>

#include "frontend/run.h"

namespace lexicomp {

inline constexpr const char* HEADER_TEMPORARY = "tmp.xxx";

// The C header: an enumeration block per used group of 2048 ids (group 0's always), names
// bare after their predecessor id and with "= 0x.." after a gap, then the pack block.
std::string header_text(const StringTable& table, uint32_t version_hash);

// True when both files exist and hold the same bytes. Fatal when `new_path` cannot be read.
bool same_file_contents(Diagnostics& diag, const std::string& new_path,
                        const std::string& existing_path);

// Write the header through "tmp.xxx" and put it in place only when its bytes changed, so an
// unchanged header keeps its time stamp. Every failure is fatal.
void write_header(Run& run, const std::string& path);

}  // namespace lexicomp
