#pragma once

#include "run/options.h"

namespace lexicomp {

// --to-latin1: rewrite the file argument, a UTF-8 language file, in place in the game's
// character set. Nothing is written when a character has no place in it, when the file is not
// UTF-8 (it is 8-bit already) or ASCII (nothing changes), or under --check. Returns the exit
// status.
int convert_to_latin1(const Options& options);

}  // namespace lexicomp
