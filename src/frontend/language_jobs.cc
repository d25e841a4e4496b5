#include "frontend/language_jobs.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "base/output_file.h"
#include "frontend/pack_name.h"
#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "pseudo/pseudo_locale.h"
#include "report/status_page.h"
#include "source/language_reader.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

// A file that fails: by its own fatal problem, or else by errors (its own or the master's).
RecordState failed_state(const Diagnostics& diag) {
  return diag.fatal_count != 0 ? RecordState::FATAL : RecordState::FAILED;
}

RecordState finished_state(const Diagnostics& diag, bool check) {
  if (diag.fatal_count != 0 || diag.error_count != 0) return failed_state(diag);
  return check ? RecordState::CHECK : RecordState::WRITTEN;
}

// Under an output directory, the directories an output goes into are made as needed.
void make_parent(Diagnostics& diag, const Options& options, const std::string& path) {
  if (options.output_dir.empty()) return;
  fs::path parent = fs::path(path).parent_path();
  std::error_code error;
  if (!parent.empty()) fs::create_directories(parent, error);
  if (error) diag.report_fatal("can't create directory %s", parent.string().c_str());
}

// The master run's outputs: the pack, then the header.
void write_master_outputs(Run& run, ReleasedFiles& released) {
  const Options& options = *run.options;
  std::vector<std::string> pack = language_pack_pieces(run, UNTRANSLATED_NONE);
  if (options.check) {
    // The header is built all the same, so that a check costs what the run would.
    header_text(run.master->table, run.master->version_hash);
    return;
  }
  std::string pack_path = output_path(options, MASTER_PACK);
  make_parent(run.diag, options, pack_path);
  released.release(replace_file(run.diag, pack_path, pack).take());
  std::string header_path = output_path(options, HEADER_FILE);
  make_parent(run.diag, options, header_path);
  write_header(run, header_path, output_path(options, HEADER_TEMPORARY));
}

// --skip-below: a translation below it is left out. A stale pack in an output directory would
// still be offered by the game, so it goes; one beside the sources is the user's and stays.
void skip_translation(Run& run, const ResultRecord& read) {
  const Options& options = *run.options;
  std::string shown = tenths_text(percent_tenths(read.translated, read.strings)) +
                      "% translated, below " + hundredths_text(options.skip_below) +
                      "%: not compiled";
  std::error_code error;
  bool old_pack = fs::exists(fs::symlink_status(read.pack, error));
  if (old_pack && !options.output_dir.empty() && !options.check) {
    if (fs::remove(read.pack, error)) {
      shown += "; its old pack " + read.pack + " was removed";
    } else {
      shown += "; its old pack " + read.pack + " could not be removed";
    }
  } else if (old_pack && options.output_dir.empty()) {
    shown += "; its old pack " + read.pack + " stays";
  }
  ScopedLocation at_file(run.diag, run.translation.file, 0);
  run.diag.report_warning("%s", shown.c_str());
}

// What the status page shows of a translation, besides its record.
void describe(const Run& run, TranslationStatus& status) {
  status.lang_name = run.lang.lang_name;
  status.own_name = run.lang.own_name;
  status.rejected = run.translation.rejected_lines;
  status.unknown_names = run.translation.unknown_names;
  const TranslatedStrings& own = run.translation.strings;
  for_each_string(run.master->table, [&](uint32_t id, const StringEntry&) {
    if (own.empty() || (own[id].text == nullptr && !own[id].rejected)) {
      status.missing_ids.push_back(id);
    }
  });
}

// --stale: the warnings of the translation's stale strings. A git that fails now, after the
// blames worked, is an error of this translation.
void judge_stale(Run& run, StaleHistory& history, std::vector<StaleString>& stale) {
  std::string error;
  stale = history.judge(*run.master, run.translation, run.workers, error);
  if (!error.empty()) {
    ScopedLocation at_file(run.diag, run.translation.file, 0);
    run.diag.report_error("--stale cannot read the history: %s", error.c_str());
  }
  report_stale_strings(run, stale);
}

// The pseudo pack beside the master's outputs. Its warnings repeat the master pack's and are
// dropped; a fatal problem is its own and is shown.
bool write_pseudo_pack(const Run& run, std::string& messages) {
  std::string said;
  Diagnostics diag = run.diag;
  diag.capture = &said;
  diag.held = nullptr;
  try {
    replace_file(diag, run.options->pseudo_file,
                 pseudo_pack_bytes(*run.master, *run.options, diag));
    return true;
  } catch (const FatalError&) {
    // The fatal line is the last one.
    size_t end = said.size() > 1 ? said.rfind('\n', said.size() - 2) : std::string::npos;
    messages += said.substr(end == std::string::npos ? 0 : end + 1);
    return false;
  }
}

}  // namespace

void take_counts(ResultRecord& record, const Diagnostics& diag) {
  record.warnings = diag.warning_count;
  record.errors = diag.error_count;
}

TranslationStatus compile_translation(const JobGround& ground, const Master& master,
                                      const std::string& file, FileBytes* early,
                                      const JobThreads& threads, std::string& messages) {
  const Options& options = ground.options;
  auto run = std::make_unique<Run>(master, options);
  run->workers = &ground.workers;
  run->diag.capture = &messages;
  if (options.all) run->diag.language = file;
  // Kept going, the faults the passes meet in turn are shown in file order.
  std::vector<HeldMessage> held;
  if (options.keep_going) run->diag.held = &held;
  run->translation.keep_rejected = !options.report_file.empty() || ground.po != nullptr;
  run->translation.keep_unknown = options.lint || !options.report_file.empty();
  std::vector<RecordedMessage> recorded;
  if (!options.report_file.empty()) run->diag.recorded = &recorded;
  const std::string pack = output_path(options, derive_pack_name(file));
  RecordState state = RecordState::FATAL;
  std::vector<StaleString> stale;
  bool survived = survive_fatal(run->diag, [&] {
    // The file's lines are scanned on the threads it has now; its pack, on those it has then.
    run->threads = threads();
    read_language_bytes(*run, file, early != nullptr ? std::move(*early) : read_file_bytes(file),
                        false);
    if (ground.history != nullptr) judge_stale(*run, *ground.history, stale);
    if (options.skip_below >= 0) {
      ResultRecord read = translation_record(*run, pack);
      if (below_percentage(read.translated, read.strings, options.skip_below)) {
        skip_translation(*run, read);
        // A file with errors is failed all the same: it is broken, not only unfinished.
        bool failed = master.failed() || run->diag.error_count != 0 || run->diag.fatal_count != 0;
        state = failed ? failed_state(run->diag) : RecordState::SKIPPED;
        return;
      }
    }
    if (options.min_complete >= 0) {
      ResultRecord read = translation_record(*run, pack);
      if (below_percentage(read.translated, read.strings, options.min_complete)) {
        ScopedLocation at_file(run->diag, file, 0);
        run->diag.report_error("%s%% translated, below the required %s%%",
                               tenths_text(percent_tenths(read.translated, read.strings)).c_str(),
                               hundredths_text(options.min_complete).c_str());
      }
    }
    // The master's errors count too, as in a translation run of its own.
    bool failed = master.failed() || run->diag.error_count != 0 || run->diag.fatal_count != 0;
    if (failed && !options.keep_going) {
      state = RecordState::FAILED;
      return;
    }
    run->threads = threads();
    // Kept going, a failed file is still encoded for what that finds, and not written.
    std::vector<std::string> pieces = language_pack_pieces(*run, options.untranslated_mode);
    if (failed) {
      state = failed_state(run->diag);
      return;
    }
    if (!options.check) {
      make_parent(run->diag, options, pack);
      ground.released.release(replace_file(run->diag, pack, pieces).take());
    }
    if (ground.po != nullptr) {
      // As a pack's, a PO file it replaces is let go of while the jobs go on (21 replaced at
      // 60,000 strings: a median of 318 ms for --all --export-po against 336 ms).
      ground.released.release(replace_file(run->diag, po_translation_path(options, file),
                                           po_translation_text(*run, *ground.po, stale))
                                  .take());
    }
    state = finished_state(run->diag, options.check);
  });
  run->diag.print_held();
  TranslationStatus status;
  status.record = translation_record(*run, pack);
  status.record.state = survived ? state : RecordState::FATAL;
  take_counts(status.record, run->diag);
  if (ground.history != nullptr) status.record.stale = static_cast<int64_t>(stale.size());
  if (!options.report_file.empty()) {
    describe(*run, status);
    status.stale = std::move(stale);
  }
  if (options.keep_going) order_lines_per_file(recorded);
  status.messages = std::move(recorded);
  status.kept_going = options.keep_going;
  return status;
}

TranslationStatus write_master_job(const JobGround& ground, Run& master_run,
                                   const ResultRecord& master_record, const JobThreads& threads,
                                   std::string& messages, bool& pseudo_failed) {
  const Options& options = ground.options;
  const Master& master = *master_run.master;
  TranslationStatus status;
  status.record = master_record;
  master_run.diag.capture = &messages;
  master_run.threads = threads();
  // Nothing is written, and no old output touched, once an error has been seen; kept going,
  // the pack is still encoded for what that finds.
  bool written = true;
  if (!master.failed()) {
    written =
        survive_fatal(master_run.diag, [&] { write_master_outputs(master_run, ground.released); });
  } else if (options.keep_going) {
    written = survive_fatal(master_run.diag,
                            [&] { language_pack_pieces(master_run, UNTRANSLATED_NONE); });
  }
  master_run.diag.print_held();
  status.record.state =
      written ? finished_state(master_run.diag, options.check) : RecordState::FATAL;
  take_counts(status.record, master_run.diag);
  if (!options.pseudo_file.empty() && !master.failed()) {
    pseudo_failed = !write_pseudo_pack(master_run, messages);
  }
  return status;
}

bool write_report(const Master& master, const Options& options,
                  const std::vector<TranslationStatus>& statuses) {
  Diagnostics diag;
  print_as_options_say(diag, options);
  diag.current_file = options.report_file;
  return survive_fatal(
      diag, [&] { replace_file(diag, options.report_file, status_page(master, statuses)); });
}

}  // namespace lexicomp
