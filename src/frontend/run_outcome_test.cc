/*
 * Checks exit_status() against a table of run outcomes. Each row gives the records and flags of
 * one RunOutcome and the two statuses expected of it. The loop builds that outcome and asks for
 * its status twice, first with default Options, then with fail_on_warning set. No language file is
 * compiled; the records are made by hand.
 */
#include "frontend/run_outcome.h"

#include <gtest/gtest.h>

namespace lexicomp {
namespace {

ResultRecord record(RecordState state, int32_t warnings = 0) {
  ResultRecord r;
  r.state = state;
  r.warnings = warnings;
  return r;
}

TEST(ExitStatus, OneFunctionOfTheOutcomeAndTheOptions) {
  using S = RecordState;
  const struct {
    const char* what;
    ResultRecord master;
    // The failed record stands in the middle of three and the fatal one last of two, so a check of
    // just the first translation would not pass.
    std::vector<ResultRecord> translations;
    int32_t other_warnings;
    bool pseudo_failed;
    bool report_failed;
    int status;  // without --fail-on=warning
    // Not below `status` in any row: the option turns 0 into 1 where a warning count is above
    // zero, and a 1 stays 1.
    int status_fail_on_warning;
  } cases[] = {
      {"a clean master run", record(S::WRITTEN), {}, 0, false, false, 0, 0},
      {"a check", record(S::CHECK), {record(S::CHECK)}, 0, false, false, 0, 0},
      {"a skipped translation", record(S::WRITTEN), {record(S::SKIPPED)}, 0, false, false, 0, 0},
      {"the master failed", record(S::FAILED), {record(S::WRITTEN)}, 0, false, false, 1, 1},
      {"the master was fatal", record(S::FATAL), {}, 0, false, false, 1, 1},
      {"one translation failed",
       record(S::WRITTEN),
       {record(S::WRITTEN), record(S::FAILED), record(S::WRITTEN)},
       0,
       false,
       false,
       1,
       1},
      {"the last translation was fatal",
       record(S::WRITTEN),
       {record(S::WRITTEN), record(S::FATAL)},
       0,
       false,
       false,
       1,
       1},
      {"the master warned", record(S::WRITTEN, 2), {}, 0, false, false, 0, 1},
      {"a translation warned", record(S::CHECK), {record(S::WRITTEN, 1)}, 0, false, false, 0, 1},
      {"a skipped translation warned",
       record(S::WRITTEN),
       {record(S::SKIPPED, 1)},
       0,
       false,
       false,
       0,
       1},
      {"a file --all leaves out", record(S::WRITTEN), {}, 1, false, false, 0, 1},
      {"the pseudo pack was fatal", record(S::WRITTEN), {}, 0, true, false, 1, 1},
      {"the status page was not written", record(S::CHECK), {}, 0, false, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOutcome outcome;
    outcome.master = c.master;
    outcome.translations = c.translations;
    outcome.other_warnings = c.other_warnings;
    outcome.pseudo_failed = c.pseudo_failed;
    outcome.report_failed = c.report_failed;
    // Made anew for each row, since fail_on_warning is set below and the next row must start
    // without it.
    Options options;
    EXPECT_EQ(c.status, exit_status(outcome, options));
    options.fail_on_warning = true;
    EXPECT_EQ(c.status_fail_on_warning, exit_status(outcome, options));
  }
}

}  // namespace
}  // namespace lexicomp
