#pragma once

#include <memory>
#include <string>

#include "base/diagnostics.h"
#include "base/worker_pool.h"
#include "markup/language_properties.h"
#include "run/master.h"
#include "run/options.h"
#include "run/translation.h"

namespace lexicomp {

// The working state of one language's passes. Shared by every run of an invocation, and only
// read: the options and, once built, the master. The master strings are written only by the
// passes that build them (the master file's reading and the version pass), through
// `building`, which is null in a run on a shared master. Everything else belongs to this run
// alone. A pass keeps its own working state (the encoder's, the lint state of a file) itself.
struct Run {
  // A run that reads the master file itself, into a master of its own.
  explicit Run(const Options& given);
  // The same with the options that mean "not given".
  Run();
  // A translation of a master that another run has read; nothing of it is changed here.
  Run(const Master& shared, const Options& given);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Shared.
  const Options* options;
  std::unique_ptr<Master> own_master;
  const Master* master = nullptr;
  Master* building = nullptr;

  // This run's own.
  Diagnostics diag;
  LanguageProperties lang;        // of the file being read, then of the pack being written
  bool master_run = false;        // the master file's own pack is built
  int32_t threads = 1;            // that a pass may use at once
  WorkerPool* workers = nullptr;  // that run its parts; none: this thread runs them all
  Translation translation;        // empty in the master run
};

// The run of one part of a pass that `parent` splits among threads: the same options, master,
// language and kind, its messages where the parent's stand but kept in `messages` and counted
// from zero, for the parent to print in order. Its translation is empty; a part reads the
// parent's; it records no message unless given a list of its own. The one place such a run
// is made.
std::unique_ptr<Run> make_part(const Run& parent, std::string& messages);

// Freeze the master of `run` for sharing: record its language, where its messages stand and
// its error count. Translations made from it then start as a translation run would.
const Master& finish_master(Run& run);

}  // namespace lexicomp
