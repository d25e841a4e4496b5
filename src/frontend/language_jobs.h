#pragma once

#include <cstdint>
#include <string>

#include "base/file_bytes.h"
#include "base/released_files.h"
#include "base/worker_pool.h"
#include "frontend/job_schedule.h"
#include "po/po_export.h"
#include "report/result_record.h"
#include "report/translation_status.h"
#include "run/options.h"
#include "run/run.h"
#include "stale/stale_history.h"

namespace lexicomp {

// What every job of an invocation works with. The options and the master are only read; the
// pool and the released files are made to be shared.
struct JobGround {
  const Options& options;
  WorkerPool& workers;
  ReleasedFiles& released;
  StaleHistory* history = nullptr;   // with --stale
  const PoMasterView* po = nullptr;  // with --export-po
};

// One translation against the shared master, from its bytes when they were read already
// (`early`, else null); its messages go to `messages`. A fatal problem ends only this job: the
// status then says FATAL.
TranslationStatus compile_translation(const JobGround& ground, const Master& master,
                                      const std::string& file, FileBytes* early,
                                      const JobThreads& threads, std::string& messages);

// The master run's outputs, from the run that read the master (`master_record` its record so
// far): the pack and the header, then the pseudo pack when asked for. Nothing is written once
// the master has an error. `pseudo_failed` is set when the pseudo pack had a fatal problem.
TranslationStatus write_master_job(const JobGround& ground, Run& master_run,
                                   const ResultRecord& master_record, const JobThreads& threads,
                                   std::string& messages, bool& pseudo_failed);

// The status page, written like every output; false after its fatal line.
bool write_report(const Master& master, const Options& options,
                  const std::vector<TranslationStatus>& statuses);

// The record's warnings and errors from `diag`.
void take_counts(ResultRecord& record, const Diagnostics& diag);

}  // namespace lexicomp
