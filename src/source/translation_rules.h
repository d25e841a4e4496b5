#pragma once

#include "run/run.h"
#include "source/definition.h"

namespace lexicomp {

// Take one definition of a translation file into the master string of its name: the main
// translation or a translated case variant, once its commands agree with the master text.
// Unknown names warn, a second main translation is an error; either drops the line.
void apply_translation_rules(Run& run, const Definition& definition);

}  // namespace lexicomp
