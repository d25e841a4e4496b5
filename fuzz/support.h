#pragma once

#include <new>
#include <string>
#include <string_view>

#include "run/run.h"
#include "run/untranslated_mode.h"

namespace lexicomp::fuzzing {

// A run whose messages are kept in memory rather than printed. Every input gets a fresh Run,
// built in the same storage, which spares each input an allocation of the Run itself; what
// the Run's tables take grows with the input. One at a time.
class QuietRun {
 public:
  QuietRun() : QuietRun(NOT_GIVEN) {}
  explicit QuietRun(const Options& options) : run_(new (storage_) Run(options)) {
    messages_.clear();
    run_->diag.capture = &messages_;
  }
  ~QuietRun() { run_->~Run(); }
  QuietRun(const QuietRun&) = delete;
  QuietRun& operator=(const QuietRun&) = delete;
  Run& run() { return *run_; }

 private:
  static inline const Options NOT_GIVEN{};
  alignas(Run) static inline unsigned char storage_[sizeof(Run)];
  Run* run_;
  // Kept from input to input, as the Run's storage is: growing a fresh string for every input's
  // messages took about a sixth of the translation target's time.
  static inline std::string messages_;
};

// The master run's passes on `master` in memory: read, version, error test, pack, header.
// A fatal report unwinds to here and ends the run quietly, as it would end the process.
// `keep_going`: as --keep-going, every text is worked on past fatal problems and errors.
void master_run(std::string_view master, bool keep_going = false);

// The master run's passes, then the translation run's on the master they read, as --all runs
// them.
void master_and_translation_run(std::string_view master, std::string_view translation,
                                UntranslatedMode mode, bool keep_going = false);

// The translation run's passes on `master` and `translation` in memory.
void translation_run(std::string_view master, std::string_view translation, UntranslatedMode mode,
                     bool keep_going = false);

// A master file read and hashed once, for translations to share as under --all; null when it
// cannot be compiled. `keep_going` as for master_run.
const Master* shared_master(std::string_view master, bool keep_going);

// The translation run's passes on `translation` against a shared master.
void translation_run(const Master& master, std::string_view translation, UntranslatedMode mode,
                     bool keep_going = false);

}  // namespace lexicomp::fuzzing
