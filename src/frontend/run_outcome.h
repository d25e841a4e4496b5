#pragma once

#include <cstdint>
#include <vector>

#include "report/result_record.h"
#include "report/translation_status.h"
#include "run/options.h"

namespace lexicomp {

// What became of every language file of the invocation, and of the outputs beside them.
struct RunOutcome {
  ResultRecord master;
  std::vector<ResultRecord> translations;
  std::vector<TranslationStatus> statuses;  // what the status page shows, with a report file
  int32_t other_warnings = 0;  // about no language file compiled (files --all leaves out)
  bool pseudo_failed = false;  // the pseudo pack had a fatal problem
  bool report_failed = false;  // the status page could not be written
};

// The exit status: 1 when a language file failed or had a fatal problem, when an output
// beside them could not be made, or under --fail-on=warning when anything warned; else 0.
int exit_status(const RunOutcome& outcome, const Options& options);

}  // namespace lexicomp
