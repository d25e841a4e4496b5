#pragma once

#include <string>
#include <vector>

namespace lexicomp {

// How the pack writer treats strings that a translation leaves untranslated.
enum UntranslatedMode : int {
  UNTRANSLATED_NONE = 0,
  UNTRANSLATED_TODO = 1,     // "-t": mark them with "<TODO> "
  UNTRANSLATED_WARNING = 2,  // "-w": warn about each
};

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
