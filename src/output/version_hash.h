#pragma once

#include <cstdint>

#include "run/run.h"

namespace lexicomp {

// Mix the bytes of a zero-terminated text into `h`: rotate, xor the sign-widened byte, halve.
uint32_t mix_text(uint32_t h, const char* text);

// Set version_hash from the ids, the names (from their second character) and the counted
// commands of the master texts. Also the one scan of the master texts, whose parses it keeps
// for the passes after it: their command errors are reported here, at the line of the text
// they are in, and stop the run before any output.
void compute_version(Run& run);

}  // namespace lexicomp
