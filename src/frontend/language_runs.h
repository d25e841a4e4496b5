#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "frontend/run_outcome.h"
#include "run/options.h"
#include "stale/stale_history.h"

namespace lexicomp {

// Read and hash the master file once, then write its outputs when `write_master` (the master
// run and --all), then compile every file of `translations` against it: in parallel, each on
// its own overlay of the shared master, their messages printed in the order given, each
// block whole. A fatal problem of one translation ends only that one; one of the master's
// reading ends everything. `options.jobs` must be set (at least 1). The passes run on
// `workers`. With `history`, each translation's stale strings are judged by it.
RunOutcome run_languages(const Options& options, bool write_master,
                         const std::vector<std::string>& translations, WorkerPool& workers,
                         StaleHistory* history = nullptr);
// The same on a pool of its own.
RunOutcome run_languages(const Options& options, bool write_master,
                         const std::vector<std::string>& translations);

// The helpers the runs of `translations` can use, within --jobs; --all runs a job per thread.
int32_t helpers_wanted(const Options& options, bool write_master,
                       const std::vector<std::string>& translations);

// The translations of --all: every lang/*.txt but the master (regular files or links to them),
// in bytewise name order. Files that look like translations but are not compiled (another
// letter case of .txt, or in a subdirectory) land in `not_compiled`.
std::vector<std::string> find_translations(std::vector<std::string>& not_compiled);

// The CPUs this process may run on.
int32_t available_cpus();

}  // namespace lexicomp
