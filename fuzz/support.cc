#include "support.h"

#include <memory>
#include <vector>

#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"

namespace lexicomp::fuzzing {

namespace {

Options options_for(bool keep_going) {
  Options options;
  options.keep_going = keep_going;
  return options;
}

// Past the error test: a run that keeps going encodes whatever it read. A translation of a
// master with errors is not encoded, as the translation of a master read in its own run is not.
bool encodes(const Run& run) {
  return run.diag.keep_going || (run.diag.error_count == 0 && !run.master->failed());
}

}  // namespace

namespace {

// The master run's passes in `run`; false when a fatal problem ended them.
bool run_master(Run& run, std::string_view master) {
  run.master_run = true;
  try {
    read_language_text(run, "lang/english.txt", master, true);
    compute_version(run);
    if (!encodes(run)) return true;
    std::string pack = language_pack_bytes(run, UNTRANSLATED_NONE);
    std::string header = header_text(run.master->table, run.master->version_hash);
    if (pack.size() < 157 || header.empty()) __builtin_trap();
  } catch (const FatalError&) {
    // Kept going, only what is in no text may end the run, and no such thing is met here.
    if (run.diag.keep_going) __builtin_trap();
    return false;
  }
  return true;
}

}  // namespace

void master_run(std::string_view master, bool keep_going) {
  const Options options = options_for(keep_going);
  QuietRun quiet(options);
  run_master(quiet.run(), master);
}

void master_and_translation_run(std::string_view master, std::string_view translation,
                                UntranslatedMode mode, bool keep_going) {
  const Options options = options_for(keep_going);
  QuietRun quiet(options);
  Run& run = quiet.run();
  if (!run_master(run, master)) return;
  translation_run(finish_master(run), translation, mode, keep_going);
}

namespace {

// Read `translation` into `run`, whose master is read, and build its pack.
void compile_translation(Run& run, std::string_view translation, UntranslatedMode mode) {
  read_language_text(run, "lang/xx.txt", translation, false);
  if (!encodes(run)) return;
  std::string pack = language_pack_bytes(run, mode);
  if (pack.size() < 157) __builtin_trap();
}

}  // namespace

void translation_run(std::string_view master, std::string_view translation, UntranslatedMode mode,
                     bool keep_going) {
  const Options options = options_for(keep_going);
  QuietRun quiet(options);
  Run& run = quiet.run();
  try {
    read_language_text(run, "lang/english.txt", master, true);
    compute_version(run);
    compile_translation(run, translation, mode);
  } catch (const FatalError&) {
    if (keep_going) __builtin_trap();
  }
}

const Master* shared_master(std::string_view master, bool keep_going) {
  // Kept for the whole process, as the master of a run is kept for all its translations.
  struct Kept {
    explicit Kept(bool keep_going) : options(options_for(keep_going)), run(options) {
      run.diag.capture = &messages;
    }
    Options options;
    Run run;
    std::string messages;
  };
  static std::vector<std::unique_ptr<Kept>> kept;
  Run& run = kept.emplace_back(std::make_unique<Kept>(keep_going))->run;
  try {
    read_language_text(run, "lang/english.txt", master, true);
    compute_version(run);
  } catch (const FatalError&) {
    return nullptr;
  }
  if (!encodes(run)) return nullptr;
  return &finish_master(run);
}

void translation_run(const Master& master, std::string_view translation, UntranslatedMode mode,
                     bool keep_going) {
  const Options options = options_for(keep_going);
  Run run(master, options);
  // One input at a time: the string is kept, its room with it.
  static std::string messages;
  messages.clear();
  run.diag.capture = &messages;
  try {
    compile_translation(run, translation, mode);
  } catch (const FatalError&) {
    if (keep_going) __builtin_trap();
  }
}

}  // namespace lexicomp::fuzzing
