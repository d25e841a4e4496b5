#pragma once

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "inspect/pack_sources.h"

namespace lexicomp {

// Every check of --verify on the pack `bytes`, each problem one error on `diag` (which the
// caller points at the pack, line 0): the ident, the records and case tables adding up to the
// end, every code's operands inside its text, the version against `header_text` (the C
// header's bytes, null when there is none) and against the master, every master id's record,
// and with a file argument, the bytes against what it compiles to.
void verify_bytes(const Options& options, std::string_view bytes, const PackSources* sources,
                  const std::string* header_text, Diagnostics& diag);

// --verify: read the pack and the files the options name and check. Returns the exit status: 0
// only for a sound pack that matches everything there is to match.
int verify_pack(const Options& options);

}  // namespace lexicomp
