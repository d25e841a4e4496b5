#pragma once

#include <memory>

#include "base/diagnostics.h"
#include "base/worker_pool.h"
#include "lint/lint.h"
#include "markup/language_properties.h"
#include "output/encoder_state.h"
#include "run/master.h"
#include "run/translation.h"

namespace lexicomp {

// The working state of one language's passes. The master strings are shared: every pass reads
// them through `master`, and only the passes that build them (the master file's reading and
// the version pass) write through `building`, which is null in a run on a shared master.
// Everything else belongs to this run alone.
struct Run {
  // A run that reads the master file itself, into a master of its own.
  Run()
      : own_master(std::make_unique<Master>()),
        master(own_master.get()),
        building(own_master.get()) {}
  // A translation of a master that another run has read; nothing of it is changed here.
  explicit Run(const Master& shared) : master(&shared) {
    lang = shared.lang;
    diag.current_file = shared.file;
    diag.current_line = shared.end_line;
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  std::unique_ptr<Master> own_master;
  const Master* master = nullptr;
  Master* building = nullptr;

  Diagnostics diag;
  LanguageProperties lang;  // of the file being read, then of the pack being written
  EncoderState enc;
  bool master_run = false;
  bool lint = false;              // extra warnings for what the game would misread
  int32_t threads = 1;            // that a pass may use at once
  WorkerPool* workers = nullptr;  // that run its parts; none: this thread runs them all
  LintFileState lint_file;        // of the file being read
  Translation translation;        // empty in the master run
};

// Freeze the master of `run` for sharing: record its language, where its messages stand and
// its error count. Translations made from it then start as a translation run would.
const Master& finish_master(Run& run);

}  // namespace lexicomp
