#pragma once

#include <cstdint>
#include <string>

#include "base/diagnostic_format.h"
#include "base/diagnostics.h"
#include "run/untranslated_mode.h"

namespace lexicomp {

inline constexpr const char* MASTER_FILE = "lang/english.txt";
inline constexpr const char* MASTER_PACK = "lang/english.lng";
inline constexpr const char* HEADER_FILE = "table/strings.h";

enum class Action { PRINT_VERSION, PRINT_HELP, MASTER_RUN, TRANSLATION_RUN, INVALID_ARGUMENTS };

enum class StatsFormat { NONE, TEXT, JSON };

// The command line, parsed once and then only read: every run, part of a pass and action
// points here. Every field has the value that means "not given", which is the base behaviour.
struct Options {
  // The base command line, read at its fixed places.
  Action action = Action::MASTER_RUN;
  UntranslatedMode untranslated_mode = UNTRANSLATED_NONE;
  std::string translation_file;

  // The options beyond it.
  bool all = false;
  int32_t jobs = 0;         // 0: as many as this process may run on, until the entry point says
  bool check = false;       // write nothing
  bool keep_going = false;  // a fatal problem ends only the text it is in
  StatsFormat stats = StatsFormat::NONE;
  int32_t min_complete = -1;  // hundredths of a percent; -1: no gate
  bool fail_on_warning = false;
  bool lint = false;  // extra warnings for what the game would misread
  DiagnosticFormat diagnostics = DiagnosticFormat::TEXT;
  std::string path_prefix;  // before every file name in the JSON and GITHUB forms
  std::string output_dir;   // empty: the outputs go where the base run puts them
  int32_t skip_below = -1;  // hundredths of a percent; -1: every translation is compiled
  std::string report_file;  // the status page, written even under --check
  std::string pseudo_file;  // the pseudo-localised pack, written even under --check
  bool help_all = false;
  std::string dump_pack;    // --dump: the pack to print
  std::string verify_pack;  // --verify: the pack to check
  bool to_latin1 = false;   // --to-latin1: convert the file argument in place
  bool stale = false;       // judge the translations against the git history
  std::string export_po;    // --export-po: the PO file (or, with --all, directory) to write
  std::string import_po;    // --import-po: the PO file to take into the file argument
  bool watch = false;       // run again whenever an input changes
  bool lsp = false;         // --lsp: the language server instead of a run
};

// Where the output of relative name `name` goes under the options' output directory.
std::string output_path(const Options& options, const std::string& name);

// Print the messages of `diag` in the options' form, with their path prefix.
void print_as_options_say(Diagnostics& diag, const Options& options);

// The messages of an action that takes a file in from a tool that writes UTF-8: at line 0 of
// `file`, in the options' form, the texts they quote taken as UTF-8.
Diagnostics utf8_action_diagnostics(const Options& options, const std::string& file);

}  // namespace lexicomp
