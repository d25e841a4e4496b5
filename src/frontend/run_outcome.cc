/*
 * Folds the records and run-wide flags into a status of 0 or 1.
 */
#include "frontend/run_outcome.h"

namespace lexicomp {
namespace {

bool failed(const ResultRecord& record) {
  return record.state == RecordState::FAILED || record.state == RecordState::FATAL;
}

}  // namespace

int exit_status(const RunOutcome& outcome, const Options& options) {
  bool fails = failed(outcome.master) || outcome.pseudo_failed || outcome.report_failed;
  // Widened before the first addition, so the whole sum runs in 64 bits.
  int64_t warnings = int64_t{outcome.master.warnings} + outcome.other_warnings;
  for (const ResultRecord& record : outcome.translations) {
    fails = fails || failed(record);
    warnings += record.warnings;
  }
  // Without this option warnings never change the status.
  if (options.fail_on_warning && warnings != 0) fails = true;
  return fails ? 1 : 0;
}

}  // namespace lexicomp
