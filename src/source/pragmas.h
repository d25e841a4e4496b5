#pragma once

#include "run/run.h"

namespace lexicomp {

// Apply the pragma whose text (behind the two '#') is `text`, which is cut up in place.
// An unknown pragma is fatal.
void apply_pragma(Run& run, char* text);

}  // namespace lexicomp
