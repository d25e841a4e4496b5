#pragma once

#include <string>

#include "frontend/diagnostics.h"

namespace lexicomp {

// Write `bytes` to `path`, creating or truncating it. Fatal "can't open %s" or
// "can't write %s" (with `path`); a file that could not be written whole is removed.
void write_whole_file(Diagnostics& diag, const std::string& path, const std::string& bytes);

// Replace `path` with `bytes` so that readers see the old file or the new one, never a part:
// the bytes go to a temporary file beside it, which is renamed over it when complete. On any
// failure the old file stays as it was and the temporary file is removed.
void replace_file(Diagnostics& diag, const std::string& path, const std::string& bytes);

}  // namespace lexicomp
