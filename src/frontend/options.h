#pragma once

#include <string>
#include <vector>

#include "run/options.h"

namespace lexicomp {

inline constexpr const char* VERSION_TEXT = "$Revision: 4340 $";
extern const char* const HELP_TEXT;

// Examine the arguments behind the program name at their fixed places: "-v" only first,
// then "-t", then "-w", then "-h"; what is left decides the run. Sets the base fields of
// `options` and no other.
void parse_base_options(const std::vector<std::string>& args, Options& options);
// The same into options that are otherwise not given.
Options parse_options(const std::vector<std::string>& args);

}  // namespace lexicomp
