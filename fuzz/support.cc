/*
 * Drives the compile passes on in-memory texts for the fuzz targets. Each call builds its own
 * QuietRun, reads the master and computes its version first, and makes a pack only if no errors
 * were counted. A FatalError ends the call quietly.
 */
#include "support.h"

#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"

namespace lexicomp::fuzzing {

void master_run(std::string_view master) {
  QuietRun quiet;
  Run& run = quiet.run();
  run.master_run = true;
  try {
    read_language_text(run, "lang/english.txt", master, true);
    compute_version(run);
    if (run.diag.error_count != 0) return;
    std::string pack = language_pack_bytes(run, UNTRANSLATED_NONE);
    std::string header = header_text(run.master->table, run.master->version_hash);
    // A pack without strings still has its 156-byte header and a closing byte, hence at least 157.
    if (pack.size() < 157 || header.empty()) __builtin_trap();
  } catch (const FatalError&) {
  }
}

void translation_run(std::string_view master, std::string_view translation, UntranslatedMode mode) {
  QuietRun quiet;
  Run& run = quiet.run();
  try {
    read_language_text(run, "lang/english.txt", master, true);
    compute_version(run);
    read_language_text(run, "lang/xx.txt", translation, false);
    if (run.diag.error_count != 0) return;
    std::string pack = language_pack_bytes(run, mode);
    if (pack.size() < 157) __builtin_trap();
  } catch (const FatalError&) {
  }
}

}  // namespace lexicomp::fuzzing
