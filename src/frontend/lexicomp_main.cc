#include "frontend/lexicomp_main.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/count_of.h"
#include "base/game_charset.h"
#include "convert/to_latin1.h"
#include "frontend/extension_options.h"
#include "frontend/language_runs.h"
#include "frontend/language_server_action.h"
#include "history/git_history.h"
#include "inspect/pack_dump.h"
#include "inspect/pack_verify.h"
#include "po/po_import.h"
#include "watch/watch_runs.h"

namespace lexicomp {
namespace {

void print_stats(const RunOutcome& outcome, StatsFormat format) {
  std::string out;
  if (format == StatsFormat::JSON) {
    out = records_json(outcome.master, outcome.translations);
  } else {
    out = record_text(outcome.master) + "\n";
    for (const ResultRecord& record : outcome.translations) out += record_text(record) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// CI shows only the first annotations of each level, so every file's totals come last.
void print_notices(const RunOutcome& outcome, const Options& options) {
  auto notice = [&](const ResultRecord& record) {
    std::string summary = count_of(record.warnings, "warning", "warnings") + ", " +
                          count_of(record.errors, "error", "errors") + ": " + record_text(record);
    std::string line = github_notice(options.path_prefix, file_name_as_utf8(record.file),
                                     file_name_as_utf8(summary));
    std::fwrite(line.data(), 1, line.size(), stderr);
  };
  notice(outcome.master);
  for (const ResultRecord& record : outcome.translations) notice(record);
}

// --stale: the history is asked for before anything is read, and a run it cannot be had for
// is one error line, about the translation or, under --all, the whole run.
std::unique_ptr<StaleHistory> read_history(const Options& options,
                                           const std::vector<std::string>& translations,
                                           WorkerPool& workers) {
  auto history = std::make_unique<StaleHistory>(translations, &workers);
  // What --stale needs comes first: without it, every git command fails.
  std::string cause = history->unavailable();
  std::string file = options.all ? MASTER_FILE : options.translation_file;
  if (cause.empty() && history->failed()) {
    cause = "--stale cannot read the history: " + history->failure();
    file = history->failed_file();
  }
  if (cause.empty()) return history;
  Diagnostics diag;
  print_as_options_say(diag, options);
  ScopedLocation at(diag, file, 0);
  diag.report_error("%s", cause.c_str());
  return nullptr;
}

int run(const Options& options) {
  std::vector<std::string> translations;
  std::vector<std::string> not_compiled;
  if (options.all) {
    translations = find_translations(not_compiled);
  } else if (options.action == Action::TRANSLATION_RUN) {
    translations.push_back(options.translation_file);
  }
  bool write_master = options.action == Action::MASTER_RUN;
  WorkerPool workers(helpers_wanted(options, write_master, translations));
  std::unique_ptr<StaleHistory> history;
  if (options.stale) {
    history = read_history(options, translations, workers);
    if (history == nullptr) return 1;
  }
  int32_t not_compiled_warnings = 0;
  if (options.all) {
    Diagnostics diag;
    print_as_options_say(diag, options);
    for (const std::string& file : not_compiled) {
      ScopedLocation at(diag, file, 0);
      diag.language = file;
      diag.report_warning("not compiled: --all compiles the files lang/*.txt");
    }
    not_compiled_warnings = diag.warning_count;
  }

  RunOutcome outcome = run_languages(options, write_master, translations, workers, history.get());
  outcome.other_warnings = not_compiled_warnings;
  if (options.stats != StatsFormat::NONE) print_stats(outcome, options.stats);
  if (options.diagnostics == DiagnosticFormat::GITHUB) print_notices(outcome, options);
  return exit_status(outcome, options);
}

int run_command(int argc, const char* const argv[]) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line = parse_command_line(args);
  if (!line.errors.empty()) {
    for (const std::string& error : line.errors) std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Options& options = line.options;
  switch (options.action) {
    case Action::PRINT_VERSION:
      std::printf("%s\n", VERSION_TEXT);
      return 0;
    case Action::PRINT_HELP:
      std::printf("%s\n", HELP_TEXT);
      return 0;
    case Action::INVALID_ARGUMENTS:  // reported among the errors
    case Action::MASTER_RUN:
    case Action::TRANSLATION_RUN:
      break;
  }
  if (options.help_all) {
    std::string text = help_all_text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  // Exporting reads and checks as --check does, and writes only the PO files.
  if (!options.export_po.empty()) options.check = true;
  // The last thing the options are given: from here on they are only read.
  if (options.jobs == 0) options.jobs = available_cpus();
  if (!options.dump_pack.empty()) return dump_pack(options);
  if (!options.verify_pack.empty()) return verify_pack(options);
  if (options.to_latin1) return convert_to_latin1(options);
  if (!options.import_po.empty()) return import_po(options);
  if (options.lsp) return language_server_action();
  if (options.watch) return watch_runs(options, [&] { return run(options); });
  return run(options);
}

}  // namespace

int lexicomp_main(int argc, const char* const argv[]) {
  // The one error boundary: the passes report running out of memory as the fatal problem of
  // their file, and a fatal problem ends only its boundary; this is for whatever escapes them.
  try {
    return run_command(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("lexicomp: out of memory\n", stderr);
    return 1;
  } catch (const FatalError&) {
    // Its message is printed already.
    return 1;
  }
}

}  // namespace lexicomp
