#pragma once

#include <string>

#include "run/run.h"

namespace lexicomp {

inline constexpr const char* HEADER_TEMPORARY = "tmp.xxx";

// The C header: an enumeration block per used group of 2048 ids (group 0's always), names
// bare after their predecessor id and with "= 0x.." after a gap, then the pack block.
std::string header_text(const StringTable& table, uint32_t version_hash);

// True when the file at `path` exists and holds exactly `bytes`; a read error counts as a
// difference, so the header is rewritten rather than trusted.
bool file_holds(const std::string& path, const std::string& bytes);

// Write the header through `temporary` ("tmp.xxx" in the directory of the outputs) and put it
// in place only when its bytes changed, so an unchanged header keeps its time stamp. Whatever
// stands at `temporary` is removed first (a link itself, never its target) and the file is
// created exclusively. Every failure is fatal.
void write_header(Run& run, const std::string& path,
                  const std::string& temporary = HEADER_TEMPORARY);

}  // namespace lexicomp
