#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "run/options.h"

namespace lexicomp {

// What a run's inputs hold: each input file by name, with a fingerprint of its bytes (or of
// its absence). Under --all the translations are whatever lang/*.txt holds now.
using InputSnapshot = std::map<std::string, uint64_t>;

InputSnapshot take_snapshot(const Options& options);

// The names whose fingerprints differ between `before` and `after`, in name order.
std::vector<std::string> changed_inputs(const InputSnapshot& before, const InputSnapshot& after);

// The line before a new run: "--- NAME, NAME changed: run again ---".
std::string change_line(const std::vector<std::string>& changed);

// Whether a file named `name` in directory `dir` (as inotify names them) can be an input.
bool may_be_input(const Options& options, const std::string& dir, const std::string& name);

// The directories whose entries are the inputs.
std::vector<std::string> input_directories(const Options& options);

}  // namespace lexicomp
