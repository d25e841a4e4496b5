#pragma once

namespace lexicomp {

// The whole program for the arguments behind the program name: argument errors, the printing
// actions, then the runs; returns the exit status.
int lexicomp_main(int argc, const char* const argv[]);

}  // namespace lexicomp
