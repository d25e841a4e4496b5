#include "frontend/lexicomp_main.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "frontend/pack_name.h"
#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"

namespace lexicomp {

int run_master(Run& run) {
  run.master_run = true;
  read_language_file(run, MASTER_FILE, true);
  compute_version(run);
  // Nothing is written, and no old output touched, once an error has been seen.
  if (run.diag.error_count != 0) return 1;
  write_language_pack(run, MASTER_PACK, UNTRANSLATED_NONE);
  write_header(run, HEADER_FILE);
  return run.diag.error_count != 0 ? 1 : 0;
}

int run_translation(Run& run, const std::string& translation_file, UntranslatedMode mode) {
  run.master_run = false;
  read_language_file(run, MASTER_FILE, true);
  compute_version(run);
  // Read even after master errors, so the translator sees the translation's own messages.
  read_language_file(run, translation_file, false);
  if (run.diag.error_count != 0) return 1;
  write_language_pack(run, derive_pack_name(translation_file), mode);
  return run.diag.error_count != 0 ? 1 : 0;
}

int lexicomp_main(int argc, const char* const argv[]) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Options options = parse_options(args);
  switch (options.action) {
    case Action::PRINT_VERSION:
      std::printf("%s\n", VERSION_TEXT);
      return 0;
    case Action::PRINT_HELP:
      std::printf("%s\n", HELP_TEXT);
      return 0;
    case Action::INVALID_ARGUMENTS:
      std::fputs("invalid arguments\n", stderr);
      return 1;
    case Action::MASTER_RUN:
    case Action::TRANSLATION_RUN:
      break;
  }

  auto run = std::make_unique<Run>();
  try {
    if (options.action == Action::MASTER_RUN) return run_master(*run);
    return run_translation(*run, options.translation_file, options.untranslated_mode);
  } catch (const FatalError&) {
    return 1;
  } catch (const std::bad_alloc&) {
    // A file larger than memory: end the run like any fatal problem, not with an abort.
    std::fprintf(stderr, "%s:%d: FATAL: out of memory\n", run->diag.current_file.c_str(),
                 run->diag.current_line);
    return 1;
  }
}

}  // namespace lexicomp
