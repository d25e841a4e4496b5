#include "frontend/language_runs.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "base/directory_names.h"
#include "base/output_file.h"
#include "base/parallel_thresholds.h"
#include "base/released_files.h"
#include "base/worker_pool.h"
#include "frontend/job_schedule.h"
#include "frontend/language_jobs.h"
#include "output/version_hash.h"
#include "po/po_export.h"
#include "source/language_reader.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

// Helpers for the run's parallel passes: as many as the largest can use, within --jobs;
// --all runs a job per thread.
int32_t helpers_wanted(const Options& options, size_t job_count,
                       const std::vector<uintmax_t>& translation_sizes) {
  std::error_code error;
  uintmax_t bytes = fs::file_size(MASTER_FILE, error);
  if (error) bytes = 0;
  uintmax_t largest = 0;
  for (uintmax_t size : translation_sizes) largest = std::max(largest, size);
  uintmax_t useful = std::max<uintmax_t>(job_count, 1 + (bytes + largest) / BYTES_PER_HELPER);
  // --stale reads the master of every commit the blames name, each on a thread of its own.
  if (options.stale) useful = std::max<uintmax_t>(useful, static_cast<uintmax_t>(options.jobs));
  return static_cast<int32_t>(std::min<uintmax_t>(std::max(options.jobs, 1), useful)) - 1;
}

// The size of each file, 0 for one that has none to tell.
std::vector<uintmax_t> file_sizes(const std::vector<std::string>& files) {
  std::vector<uintmax_t> sizes;
  for (const std::string& file : files) {
    std::error_code error;
    uintmax_t size = fs::file_size(file, error);
    sizes.push_back(error ? 0 : size);
  }
  return sizes;
}

bool ends_with(const std::string& name, const char* ending, bool any_case) {
  std::string_view tail = ending;
  if (name.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = name[name.size() - tail.size() + i];
    if (any_case && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// --export-po: the view of the master every PO file shares, and the template unless a
// translation alone is asked for; none after the fatal line of a template not written.
// `read_ahead`: the master file as read beside its run, when it could be. A template it
// replaces is let go of in `released`.
std::optional<PoMasterView> export_template(Run& run, const Options& options,
                                            std::optional<PoMasterSource>& read_ahead,
                                            ReleasedFiles& released) {
  std::optional<PoMasterView> view;
  bool written = survive_fatal(run.diag, [&] {
    PoMasterSource source =
        read_ahead ? std::move(*read_ahead) : read_po_master_source(MASTER_FILE);
    read_ahead.reset();
    view = po_master_view(run, source);
    if (options.action == Action::TRANSLATION_RUN) return;
    std::string path = po_template_path(options);
    ScopedLocation at(run.diag, path, 0);
    if (options.all) {
      std::error_code error;
      fs::create_directories(options.export_po, error);
      if (error) run.diag.report_fatal("can't create directory %s", options.export_po.c_str());
    }
    released.release(replace_file(run.diag, path, po_template_text(*view)).take());
  });
  if (!written) view.reset();
  return view;
}

}  // namespace

int32_t helpers_wanted(const Options& options, bool write_master,
                       const std::vector<std::string>& translations) {
  // The master's outputs are one more job beside the translations: they only read the master.
  return helpers_wanted(options, (write_master ? 1 : 0) + translations.size(),
                        file_sizes(translations));
}

RunOutcome run_languages(const Options& options, bool write_master,
                         const std::vector<std::string>& translations) {
  WorkerPool workers(helpers_wanted(options, write_master, translations));
  return run_languages(options, write_master, translations, workers);
}

RunOutcome run_languages(const Options& options, bool write_master,
                         const std::vector<std::string>& translations, WorkerPool& workers,
                         StaleHistory* history) {
  RunOutcome outcome;
  const size_t leading = write_master ? 1 : 0;
  const size_t count = leading + translations.size();
  const std::vector<uintmax_t> sizes = file_sizes(translations);
  // The packs replaced are let go of while the jobs go on.
  ReleasedFiles released;
  JobGround ground{options, workers, released, history};
  auto run = std::make_unique<Run>(options);
  run->threads = options.jobs;
  run->workers = &workers;
  run->master_run = write_master;
  // Under --all the master's own messages belong to it, not to the translations shown after.
  if (options.all) run->diag.language = MASTER_FILE;
  // While the master is read, the helpers read the files of the translations that start
  // first, which they would otherwise wait for once it is done.
  const std::vector<size_t> start_order = largest_first(sizes, leading);
  std::vector<size_t> early_jobs;
  for (size_t k = 0; k < jobs_at_once(count, options.jobs); ++k) {
    if (start_order[k] >= leading) early_jobs.push_back(start_order[k] - leading);
  }
  std::vector<std::optional<FileBytes>> early(translations.size());
  // Kept going, the master's messages are held to be shown in line order once its passes are
  // done: after the version pass, or, with its outputs, after their pass.
  std::vector<HeldMessage> master_held;
  if (options.keep_going) run->diag.held = &master_held;
  if (!options.report_file.empty()) run->diag.recorded = &run->building->errors;
  // --export-po takes the master file as it is, which its reading cuts up: read beside it.
  const bool po_bytes_ahead = !options.export_po.empty();
  std::optional<PoMasterSource> po_master_source;
  bool read = survive_fatal(run->diag, [&] {
    std::vector<std::exception_ptr> failures =
        run_parts(&workers, 1 + early_jobs.size() + (po_bytes_ahead ? 1 : 0), [&](size_t k) {
          if (k == 0) {
            read_language_file(*run, MASTER_FILE, true);
            compute_version(*run);
            return;
          }
          if (k == 1 + early_jobs.size()) {
            po_master_source = read_po_master_source(MASTER_FILE);
            return;
          }
          size_t i = early_jobs[k - 1];
          early[i] = read_file_bytes(translations[i]);
        });
    // A file that could not be read ahead (out of memory) is read by its job, and the master's
    // bytes by the export.
    failures.resize(1);
    rethrow_first_failure(failures);
  });
  const Master& master = finish_master(*run);
  // The master is shared from here on; its outputs' messages are not the translations' reason.
  run->diag.recorded = nullptr;
  // Kept going, its messages were shown in line order; the page lists them so too.
  if (options.keep_going) order_lines_per_file(run->building->errors);
  outcome.master = master_record(master, output_path(options, MASTER_PACK));
  if (!read || !write_master) run->diag.print_held();
  if (!read) {
    outcome.master.state = RecordState::FATAL;
    take_counts(outcome.master, run->diag);
    return outcome;
  }

  if (!write_master) {
    // Read and checked as the reference of a translation; its outputs are not this run's.
    outcome.master.state = master.fatal_count != 0   ? RecordState::FATAL
                           : master.error_count != 0 ? RecordState::FAILED
                                                     : RecordState::CHECK;
    take_counts(outcome.master, run->diag);
  }
  // --export-po: nothing is written from a master with errors.
  std::optional<PoMasterView> po_view;
  if (!options.export_po.empty() && !master.failed()) {
    po_view = export_template(*run, options, po_master_source, released);
    if (!po_view) {
      outcome.master.state = RecordState::FATAL;
      take_counts(outcome.master, run->diag);
      return outcome;
    }
    ground.po = &*po_view;
  }
  auto job = [&](size_t i, std::string& messages, const JobThreads& threads) {
    if (i < leading) {
      return write_master_job(ground, *run, outcome.master, threads, messages,
                              outcome.pseudo_failed);
    }
    size_t t = i - leading;
    return compile_translation(ground, master, translations[t], early[t] ? &*early[t] : nullptr,
                               threads, messages);
  };
  std::vector<TranslationStatus> records =
      run_jobs<TranslationStatus>(workers, start_order, options.jobs, job, print_to_stderr);
  released.finish();
  if (write_master) {
    outcome.master = std::move(records.front().record);
    records.erase(records.begin());
  }
  for (TranslationStatus& status : records) outcome.translations.push_back(status.record);
  if (!options.report_file.empty()) {
    outcome.statuses = std::move(records);
    outcome.report_failed = !write_report(master, options, outcome.statuses);
  }
  return outcome;
}

namespace {

// The .txt files in `dir` and the directories below it, as the shell's lang/*.txt would see
// them at the top: hidden names stay out (editors keep their own there), and a link to a
// directory is not followed. A directory that cannot be read holds nothing compiled.
void find_language_files(const std::string& dir, bool top_level, std::vector<std::string>& found,
                         std::vector<std::string>& not_compiled) {
  std::vector<std::string> names;
  if (!directory_names(dir, names)) return;
  for (const std::string& name : names) {
    if (name[0] == '.') continue;
    std::string path = dir + "/" + name;
    if (is_directory_itself(path)) {
      find_language_files(path, false, found, not_compiled);
      continue;
    }
    if (!is_regular_file_at(path) || !ends_with(name, ".txt", true)) continue;
    if (top_level && ends_with(name, ".txt", false)) {
      if (path != MASTER_FILE) found.push_back(path);
    } else {
      not_compiled.push_back(path);
    }
  }
}

}  // namespace

std::vector<std::string> find_translations(std::vector<std::string>& not_compiled) {
  std::vector<std::string> found;
  find_language_files("lang", true, found, not_compiled);
  std::sort(found.begin(), found.end());
  std::sort(not_compiled.begin(), not_compiled.end());
  return found;
}

int32_t available_cpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int32_t>(hardware) : 1;
}

}  // namespace lexicomp
