#pragma once

#include "run/run.h"
#include "source/definition.h"

namespace lexicomp {

// Take one definition of a translation file into the master string of its name: the main
// translation or a translated case variant, once its commands agree with the master text.
// Unknown names warn, a second main translation is an error; either drops the line.
void apply_translation_rules(Run& run, const Definition& definition);

// --lint, after a translation file is read: at the line of each unknown name kept from
// `first` on, a hint of the nearest master name the file has no line for. Judged at the end,
// as a name the file translates further down is no typo of this one.
void hint_near_names(Run& run, size_t first);

}  // namespace lexicomp
