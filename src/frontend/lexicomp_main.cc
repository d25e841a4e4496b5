#include "frontend/lexicomp_main.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "frontend/extension_options.h"
#include "frontend/language_runs.h"
#include "inspect/pack_dump.h"
#include "inspect/pack_verify.h"

namespace lexicomp {
namespace {

RunSettings settings_of(const CommandLine& line) {
  const ExtensionOptions& ext = line.extension;
  RunSettings settings;
  settings.mode = line.base.untranslated_mode;
  settings.check = ext.check;
  settings.lint = ext.lint;
  settings.fail_on_warning = ext.fail_on_warning;
  settings.min_complete = ext.min_complete;
  settings.format = ext.diagnostics;
  settings.path_prefix = ext.path_prefix;
  settings.output_dir = ext.output_dir;
  settings.skip_below = ext.skip_below;
  settings.report_file = ext.report_file;
  settings.pseudo_file = ext.pseudo_file;
  settings.jobs = ext.jobs != 0 ? ext.jobs : available_cpus();
  return settings;
}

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
void print_notices(const RunOutcome& outcome, const RunSettings& settings) {
  auto notice = [&](const ResultRecord& record) {
    std::string summary = std::to_string(record.warnings) + " warnings, " +
                          std::to_string(record.errors) + " errors: " + record_text(record);
    std::string line = github_notice(settings.path_prefix, record.file, summary);
    std::fwrite(line.data(), 1, line.size(), stderr);
  };
  notice(outcome.master);
  for (const ResultRecord& record : outcome.translations) notice(record);
}

// --dump and --verify read a pack beside the master file and the file argument.
InspectRequest inspect_request(const CommandLine& line, const std::string& pack) {
  const ExtensionOptions& ext = line.extension;
  InspectRequest request;
  request.pack = pack;
  request.master_file = MASTER_FILE;
  request.file = line.base.translation_file;
  request.mode = line.base.untranslated_mode;
  RunSettings settings;
  settings.output_dir = ext.output_dir;
  request.header_file = output_path(settings, HEADER_FILE);
  request.form = ext.diagnostics;
  request.path_prefix = ext.path_prefix;
  return request;
}

int run(const CommandLine& line) {
  const ExtensionOptions& ext = line.extension;
  RunSettings settings = settings_of(line);
  std::vector<std::string> translations;
  int32_t skipped_warnings = 0;
  if (ext.all) {
    std::vector<std::string> not_compiled;
    translations = find_translations(not_compiled);
    Diagnostics diag;
    diag.form = settings.format;
    diag.path_prefix = settings.path_prefix;
    for (const std::string& file : not_compiled) {
      ScopedLocation at(diag, file, 0);
      diag.report_warning("not compiled: --all compiles the files lang/*.txt");
    }
    skipped_warnings = diag.warning_count;
  } else if (line.base.action == Action::TRANSLATION_RUN) {
    translations.push_back(line.base.translation_file);
  }
  bool write_master = line.base.action == Action::MASTER_RUN;

  RunOutcome outcome = run_languages(settings, write_master, translations);
  if (settings.fail_on_warning && skipped_warnings != 0) outcome.status = 1;
  if (ext.stats != StatsFormat::NONE) print_stats(outcome, ext.stats);
  if (settings.format == DiagnosticFormat::GITHUB) print_notices(outcome, settings);
  return outcome.status;
}

int run_command(int argc, const char* const argv[]) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line = parse_command_line(args);
  if (!line.errors.empty()) {
    for (const std::string& error : line.errors) std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  switch (line.base.action) {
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
  if (line.extension.help_all) {
    std::string text = help_all_text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!line.extension.dump_pack.empty()) {
    return dump_pack(inspect_request(line, line.extension.dump_pack));
  }
  if (!line.extension.verify_pack.empty()) {
    return verify_pack(inspect_request(line, line.extension.verify_pack));
  }
  return run(line);
}

}  // namespace

int lexicomp_main(int argc, const char* const argv[]) {
  // The passes report running out of memory as the fatal problem of their file; this is for
  // what comes before and after them.
  try {
    return run_command(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("lexicomp: out of memory\n", stderr);
    return 1;
  }
}

}  // namespace lexicomp
