/*
 * Turns the arguments into an action, a mode for untranslated strings and a file name in one pass
 * from left to right. An index moves past each option found at its place and never goes back, so
 * the order of the checks is the grammar. What remains behind the options, none, one or more
 * arguments, selects the run.
 */
#include "frontend/options.h"

namespace lexicomp {

const char* const HELP_TEXT =
    "lexicomp - $Revision: 4340 $\n"
    " -v | --version    print version information and exit\n"
    " -h | -? | --help  print this help message and exit\n"
    " -t | --todo       replace any untranslated strings with '<TODO>'\n"
    " -w | --warning    print a warning for any untranslated strings\n"
    " Run without parameters lexicomp will search for lang/english.txt and\n"
    " parse it. Passing an argument, lexicomp will translate that language\n"
    " file with lang/english.txt as a reference.";

Options parse_options(const std::vector<std::string>& args) {
  Options options;
  parse_base_options(args, options);
  return options;
}

// The base fields are reset first because the version and help branches return early and would
// otherwise leave old values standing.
void parse_base_options(const std::vector<std::string>& args, Options& options) {
  options.action = Action::MASTER_RUN;
  options.untranslated_mode = UNTRANSLATED_NONE;
  options.translation_file.clear();
  size_t first = 0;
  // False once the arguments are used up, so the checks below need no bounds test of their own.
  auto first_is = [&](const char* a, const char* b, const char* c = nullptr) {
    if (first == args.size()) return false;
    const std::string& arg = args[first];
    return arg == a || arg == b || (c != nullptr && arg == c);
  };

  if (first_is("-v", "--version")) {
    options.action = Action::PRINT_VERSION;
    return;
  }
  if (first_is("-t", "--todo")) {
    options.untranslated_mode = UNTRANSLATED_TODO;
    ++first;
  }
  // Only in this order: "-t" behind "-w" is taken for a file name.
  if (first_is("-w", "--warning")) {
    // Replaces the mode set by "-t", so "-t -w" ends as a warning run.
    options.untranslated_mode = UNTRANSLATED_WARNING;
    ++first;
  }
  if (first_is("-h", "--help", "-?")) {
    options.action = Action::PRINT_HELP;
    return;
  }

  // The index never passes the size, so this cannot wrap. For "-t -w f" it is 3 - 2 = 1, and f is
  // the file.
  size_t left = args.size() - first;
  if (left == 0) {
    options.action = Action::MASTER_RUN;
  } else if (left == 1) {
    options.action = Action::TRANSLATION_RUN;
    options.translation_file = args[first];
  } else {
    options.action = Action::INVALID_ARGUMENTS;
  }
}

}  // namespace lexicomp
