#pragma once

#include <vector>

#include "run/master.h"

namespace lexicomp {

// The master's strings in the order of their lines in the master file.
std::vector<const StringEntry*> strings_in_line_order(const Master& master);

}  // namespace lexicomp
