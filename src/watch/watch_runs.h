#pragma once

#include <functional>

#include "run/options.h"

namespace lexicomp {

// --watch: `run_once` now, then again after each change to the inputs, with one separating
// line on standard error before each new run. Changes within a short moment are one change;
// a change that leaves every input's bytes as they were runs nothing. SIGINT or SIGTERM ends
// it with status 0: between runs at once, during one when its outputs are in place, so no
// temporary file is left.
int watch_runs(const Options& options, const std::function<int()>& run_once);

}  // namespace lexicomp
