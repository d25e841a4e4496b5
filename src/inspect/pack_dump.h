#pragma once

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "inspect/pack_sources.h"

namespace lexicomp {

// The readable form of the pack `bytes`: its header fields, then a line per used id with its
// name and text, case variants on lines of their own, each marked "! " when it would not
// compile back to its bytes. Names come from `sources` when its master has the pack's
// version. The pack's faults, and why names are missing, go to `diag`.
std::string dump_text(const Options& options, std::string_view bytes, const PackSources* sources,
                      Diagnostics& diag);

// --dump: read the pack and the files the options name, print the dump on standard output.
// Returns the exit status: 1 when the pack cannot be read or has a fault.
int dump_pack(const Options& options);

}  // namespace lexicomp
