#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frontend/options.h"
#include "frontend/run.h"

namespace lexicomp::fuzzing {

// A run whose messages are kept in memory rather than printed.
struct QuietRun {
  QuietRun() : run(std::make_unique<Run>()) { run->diag.capture = &messages; }
  std::unique_ptr<Run> run;
  std::string messages;
};

// The master run's passes on `master` in memory: read, version, error test, pack, header.
// A fatal report unwinds to here and ends the run quietly, as it would end the process.
void master_run(std::string_view master);

// The translation run's passes on `master` and `translation` in memory.
void translation_run(std::string_view master, std::string_view translation,
                     UntranslatedMode mode);

}  // namespace lexicomp::fuzzing
