#pragma once

#include "run/run.h"
#include "source/definition.h"

namespace lexicomp {

// Enter one definition of the master file: a new string at next_id, or a case variant of an
// existing one. Doubled names, orphan cases and unusable ids are errors that drop the line.
void apply_master_rules(Run& run, const Definition& definition);

}  // namespace lexicomp
