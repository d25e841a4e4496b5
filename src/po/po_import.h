#pragma once

#include "run/options.h"

namespace lexicomp {

// --import-po: take the translations of the PO file into the file argument, in place, each
// text checked as a translation run checks its lines. Nothing is written on any error, under
// --check, or when the file changed while this ran. Returns the exit status.
int import_po(const Options& options);

}  // namespace lexicomp
