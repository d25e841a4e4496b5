#pragma once

#include <string>

#include "frontend/options.h"
#include "frontend/run.h"

namespace lexicomp {

inline constexpr const char* MASTER_FILE = "lang/english.txt";
inline constexpr const char* MASTER_PACK = "lang/english.lng";
inline constexpr const char* HEADER_FILE = "table/strings.h";

// The master run's passes in order; returns the exit status. Fatal reports propagate.
int run_master(Run& run);

// The translation run's passes in order with `translation_file`; returns the exit status.
int run_translation(Run& run, const std::string& translation_file, UntranslatedMode mode);

// The whole program for the arguments behind the program name: the one place where a fatal
// report ends up, as exit status 1.
int lexicomp_main(int argc, const char* const argv[]);

}  // namespace lexicomp
