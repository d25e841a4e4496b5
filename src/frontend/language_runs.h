#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostic_format.h"
#include "report/result_record.h"
#include "report/translation_status.h"
#include "run/untranslated_mode.h"

namespace lexicomp {

inline constexpr const char* MASTER_FILE = "lang/english.txt";
inline constexpr const char* MASTER_PACK = "lang/english.lng";
inline constexpr const char* HEADER_FILE = "table/strings.h";

// What every language of one invocation is compiled with.
struct RunSettings {
  UntranslatedMode mode = UNTRANSLATED_NONE;  // for translations only
  bool check = false;                         // write nothing
  bool lint = false;
  bool fail_on_warning = false;
  int32_t min_complete = -1;  // hundredths of a percent; -1: no gate
  DiagnosticFormat format = DiagnosticFormat::TEXT;
  std::string path_prefix;
  int32_t jobs = 1;
  std::string output_dir;   // empty: the outputs go where the base run puts them
  int32_t skip_below = -1;  // hundredths of a percent; -1: every translation is compiled
  std::string report_file;  // the status page, written even under --check
  std::string pseudo_file;  // the pseudo-localised pack, written even under --check
};

// Where the output of relative name `name` goes under the settings' output directory.
std::string output_path(const RunSettings& settings, const std::string& name);

// What became of every language file of the invocation.
struct RunOutcome {
  int status = 0;
  ResultRecord master;
  std::vector<ResultRecord> translations;
  std::vector<TranslationStatus> statuses;  // what the status page shows, with a report file
};

// Read and hash the master file once, then write its outputs when `write_master` (the master
// run and --all), then compile every file of `translations` against it: in parallel, each on
// its own overlay of the shared master, their messages printed in the order given, each
// block whole. A fatal problem of one translation ends only that one; one of the master's
// reading ends everything.
RunOutcome run_languages(const RunSettings& settings, bool write_master,
                         const std::vector<std::string>& translations);

// The translations of --all: every lang/*.txt but the master (regular files or links to them),
// in bytewise name order. Files that look like translations but are not compiled (another
// letter case of .txt, or in a subdirectory) land in `not_compiled`.
std::vector<std::string> find_translations(std::vector<std::string>& not_compiled);

// The CPUs this process may run on.
int32_t available_cpus();

}  // namespace lexicomp
