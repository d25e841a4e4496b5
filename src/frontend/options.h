#pragma once

#include <string>
#include <vector>

#include "run/untranslated_mode.h"

namespace lexicomp {

enum class Action { PRINT_VERSION, PRINT_HELP, MASTER_RUN, TRANSLATION_RUN, INVALID_ARGUMENTS };

struct Options {
  Action action = Action::MASTER_RUN;
  UntranslatedMode untranslated_mode = UNTRANSLATED_NONE;
  std::string translation_file;
};

inline constexpr const char* VERSION_TEXT = "$Revision: 4340 $";
extern const char* const HELP_TEXT;

// Examine the arguments behind the program name at their fixed places: "-v" only first,
// then "-t", then "-w", then "-h"; what is left decides the run.
Options parse_options(const std::vector<std::string>& args);

}  // namespace lexicomp
