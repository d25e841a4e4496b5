#include "frontend/language_runs.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/output_file.h"
#include "base/thread_memory.h"
#include "base/worker_pool.h"
#include "frontend/pack_name.h"
#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "pseudo/pseudo_locale.h"
#include "report/status_page.h"
#include "source/language_reader.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

void apply_settings(Run& run, const RunSettings& settings) {
  run.diag.form = settings.format;
  run.diag.path_prefix = settings.path_prefix;
  run.lint = settings.lint;
  run.threads = settings.jobs;
}

RecordState finished_state(const Diagnostics& diag, bool check) {
  if (diag.error_count != 0) return RecordState::FAILED;
  return check ? RecordState::CHECK : RecordState::WRITTEN;
}

void take_counts(ResultRecord& record, const Diagnostics& diag) {
  record.warnings = diag.warning_count;
  record.errors = diag.error_count;
}

// Under an output directory, the directories an output goes into are made as needed.
void make_parent(Diagnostics& diag, const RunSettings& settings, const std::string& path) {
  if (settings.output_dir.empty()) return;
  fs::path parent = fs::path(path).parent_path();
  std::error_code error;
  if (!parent.empty()) fs::create_directories(parent, error);
  if (error) diag.report_fatal("can't create directory %s", parent.string().c_str());
}

// The master run's outputs: the pack, then the header.
void write_master_outputs(Run& run, const RunSettings& settings, ReleasedFiles& released) {
  std::vector<std::string> pack = language_pack_pieces(run, UNTRANSLATED_NONE);
  if (settings.check) {
    // The header is built all the same, so that a check costs what the run would.
    header_text(run.master->table, run.master->version_hash);
    return;
  }
  std::string pack_path = output_path(settings, MASTER_PACK);
  make_parent(run.diag, settings, pack_path);
  replace_file(run.diag, pack_path, pack, {}, &released);
  std::string header_path = output_path(settings, HEADER_FILE);
  make_parent(run.diag, settings, header_path);
  write_header(run, header_path, output_path(settings, HEADER_TEMPORARY));
}

// --skip-below: a translation below it is left out. A stale pack in an output directory would
// still be offered by the game, so it goes; one beside the sources is the user's and stays.
void skip_translation(Run& run, const RunSettings& settings, const ResultRecord& read) {
  std::string shown = tenths_text(percent_tenths(read.translated, read.strings)) +
                      "% translated, below " + hundredths_text(settings.skip_below) +
                      "%: not compiled";
  std::error_code error;
  bool old_pack = fs::exists(fs::symlink_status(read.pack, error));
  if (old_pack && !settings.output_dir.empty() && !settings.check) {
    if (fs::remove(read.pack, error)) {
      shown += "; its old pack " + read.pack + " was removed";
    } else {
      shown += "; its old pack " + read.pack + " could not be removed";
    }
  } else if (old_pack && settings.output_dir.empty()) {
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
  const TranslatedStrings& own = run.translation.strings;
  for_each_string(run.master->table, [&](uint32_t id, const StringEntry&) {
    if (own.empty() || (own[id].text == nullptr && !own[id].rejected)) {
      status.missing_ids.push_back(id);
    }
  });
}

// The threads a job may take for its pack as it comes to it.
using JobThreads = std::function<int32_t()>;

// One translation against the shared master, from its bytes when they were read already; its
// messages go to `messages`.
TranslationStatus compile_translation(const Master& master, const std::string& file,
                                      FileBytes* early, const RunSettings& settings,
                                      const JobThreads& threads, WorkerPool& workers,
                                      ReleasedFiles& released, std::string& messages) {
  auto run = std::make_unique<Run>(master);
  apply_settings(*run, settings);
  run->workers = &workers;
  run->diag.capture = &messages;
  run->translation.keep_rejected = !settings.report_file.empty();
  const std::string pack = output_path(settings, derive_pack_name(file));
  RecordState state = RecordState::FATAL;
  bool survived = survive_fatal(run->diag, [&] {
    read_language_bytes(*run, file, early != nullptr ? std::move(*early) : read_file_bytes(file),
                        false);
    if (settings.skip_below >= 0) {
      ResultRecord read = translation_record(*run, pack);
      if (below_percentage(read.translated, read.strings, settings.skip_below)) {
        skip_translation(*run, settings, read);
        // A file with errors is failed all the same: it is broken, not only unfinished.
        bool errors = master.error_count != 0 || run->diag.error_count != 0;
        state = errors ? RecordState::FAILED : RecordState::SKIPPED;
        return;
      }
    }
    if (settings.min_complete >= 0) {
      ResultRecord read = translation_record(*run, pack);
      if (below_percentage(read.translated, read.strings, settings.min_complete)) {
        ScopedLocation at_file(run->diag, file, 0);
        run->diag.report_error("%s%% translated, below the required %s%%",
                               tenths_text(percent_tenths(read.translated, read.strings)).c_str(),
                               hundredths_text(settings.min_complete).c_str());
      }
    }
    // The master's errors count too, as in a translation run of its own.
    if (master.error_count != 0 || run->diag.error_count != 0) {
      state = RecordState::FAILED;
      return;
    }
    run->threads = threads();
    std::vector<std::string> pieces = language_pack_pieces(*run, settings.mode);
    if (!settings.check) {
      make_parent(run->diag, settings, pack);
      replace_file(run->diag, pack, pieces, {}, &released);
    }
    state = finished_state(run->diag, settings.check);
  });
  TranslationStatus status;
  status.record = translation_record(*run, pack);
  status.record.state = survived ? state : RecordState::FATAL;
  take_counts(status.record, run->diag);
  if (!settings.report_file.empty()) describe(*run, status);
  return status;
}

// The pseudo pack beside the master's outputs. Its warnings repeat the master pack's and are
// dropped; a fatal problem is its own and is shown.
bool write_pseudo_pack(const Run& run, const RunSettings& settings, std::string& messages) {
  std::string said;
  Diagnostics diag = run.diag;
  diag.capture = &said;
  try {
    replace_file(diag, settings.pseudo_file, pseudo_pack_bytes(*run.master, diag));
    return true;
  } catch (const FatalError&) {
    // The fatal line is the last one.
    size_t end = said.size() > 1 ? said.rfind('\n', said.size() - 2) : std::string::npos;
    messages += said.substr(end == std::string::npos ? 0 : end + 1);
    return false;
  }
}

// The status page, written like every output; false after its fatal line.
bool write_report(const Master& master, const RunSettings& settings,
                  const std::vector<TranslationStatus>& statuses) {
  Diagnostics diag;
  diag.form = settings.format;
  diag.path_prefix = settings.path_prefix;
  diag.current_file = settings.report_file;
  return survive_fatal(
      diag, [&] { replace_file(diag, settings.report_file, status_page(master, statuses)); });
}

// How many of `count` jobs run at once under --jobs=`jobs`: the first that many of the start
// order start together.
size_t jobs_at_once(size_t count, int32_t jobs) {
  return std::min(count, static_cast<size_t>(std::max(jobs, 1)));
}

// Run jobs 0 to count - 1, `jobs` of them at once, started in the order `start_order` gives,
// and print each one's messages in index order as soon as it and those before it are done:
// the output is the same whatever the timing. This thread is one of those that run them.
// Each job is told how many threads it may use: one each while jobs are left to start, then
// its own and every one without a job, as the last ones would leave most idle. Jobs that ask
// at once share the idle ones, part by part.
template <typename Job>
std::vector<TranslationStatus> run_in_order(WorkerPool& workers,
                                            const std::vector<size_t>& start_order, int32_t jobs,
                                            Job job) {
  const size_t count = start_order.size();
  struct Slot {
    TranslationStatus record;
    std::string messages;
    std::exception_ptr failure;  // what ended the job outside its passes (out of memory)
    bool done = false;
  };
  std::vector<Slot> slots(count);
  std::mutex mutex;
  size_t printed = 0;     // slots whose messages are out
  size_t failed = count;  // the slot whose failure ends the run, once its messages are out
  std::atomic<size_t> next{0};
  std::atomic<int32_t> running{0};
  const int32_t threads = std::max(jobs, 1);
  const JobThreads share = [&] {
    if (next.load() < count) {
      return std::max<int32_t>(threads / static_cast<int32_t>(std::min<size_t>(count, threads)), 1);
    }
    return std::max(threads - running.load() + 1, 1);
  };
  auto work = [&](size_t) {
    for (size_t started; (started = next.fetch_add(1)) < count;) {
      size_t i = start_order[started];
      Slot& slot = slots[i];
      ++running;
      try {
        slot.record = job(i, slot.messages, share);
      } catch (...) {
        slot.failure = std::current_exception();
      }
      --running;
      std::lock_guard<std::mutex> lock(mutex);
      slot.done = true;
      // Whoever finishes the next slot to print prints it, and every one done behind it.
      for (; printed < count && failed == count && slots[printed].done; ++printed) {
        Slot& out = slots[printed];
        std::fwrite(out.messages.data(), 1, out.messages.size(), stderr);
        out.messages = std::string();
        // The run ends here, as a run of this job alone would have, once every job is back.
        if (out.failure) failed = printed;
      }
    }
  };
  for (const std::exception_ptr& lost : workers.run_parts(jobs_at_once(count, jobs), work)) {
    if (lost) std::rethrow_exception(lost);
  }
  if (failed != count) std::rethrow_exception(slots[failed].failure);
  std::vector<TranslationStatus> records;
  records.reserve(count);
  for (Slot& slot : slots) records.push_back(std::move(slot.record));
  return records;
}

// Helpers for the run's parallel passes: as many as the largest can use, within --jobs. A
// pass splits a file of this many bytes per thread or more; --all runs a job per thread.
constexpr uintmax_t BYTES_PER_HELPER = 128 << 10;
int32_t helpers_wanted(const RunSettings& settings, size_t job_count,
                       const std::vector<uintmax_t>& translation_sizes) {
  std::error_code error;
  uintmax_t bytes = fs::file_size(MASTER_FILE, error);
  if (error) bytes = 0;
  uintmax_t largest = 0;
  for (uintmax_t size : translation_sizes) largest = std::max(largest, size);
  uintmax_t useful = std::max<uintmax_t>(job_count, 1 + (bytes + largest) / BYTES_PER_HELPER);
  return static_cast<int32_t>(std::min<uintmax_t>(std::max(settings.jobs, 1), useful)) - 1;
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

// Job indexes for `first` jobs and then one per translation (of the `sizes` given): those
// first, then the translations from the largest file down, so that the last to start are the
// shortest.
std::vector<size_t> largest_first(const std::vector<uintmax_t>& sizes, size_t first) {
  std::vector<size_t> order(first + sizes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
                   [&](size_t a, size_t b) { return sizes[a - first] > sizes[b - first]; });
  return order;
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

}  // namespace

RunOutcome run_languages(const RunSettings& settings, bool write_master,
                         const std::vector<std::string>& translations) {
  RunOutcome outcome;
  keep_freed_memory();
  // The master's outputs are one more job beside the translations: they only read the master.
  const size_t first = write_master ? 1 : 0;
  const size_t count = first + translations.size();
  const std::vector<uintmax_t> sizes = file_sizes(translations);
  WorkerPool workers(helpers_wanted(settings, count, sizes));
  // The packs replaced are let go of while the jobs go on.
  ReleasedFiles released;
  auto run = std::make_unique<Run>();
  apply_settings(*run, settings);
  run->workers = &workers;
  run->master_run = write_master;
  // While the master is read, the helpers read the files of the translations that start
  // first, which they would otherwise wait for once it is done.
  const std::vector<size_t> start_order = largest_first(sizes, first);
  std::vector<size_t> early_jobs;
  for (size_t k = 0; k < jobs_at_once(count, settings.jobs); ++k) {
    if (start_order[k] >= first) early_jobs.push_back(start_order[k] - first);
  }
  std::vector<std::optional<FileBytes>> early(translations.size());
  bool read = survive_fatal(run->diag, [&] {
    std::vector<std::exception_ptr> failures =
        run_parts(&workers, 1 + early_jobs.size(), [&](size_t k) {
          if (k == 0) {
            read_language_file(*run, MASTER_FILE, true);
            compute_version(*run);
            return;
          }
          size_t i = early_jobs[k - 1];
          early[i] = read_file_bytes(translations[i]);
        });
    // A file that could not be read ahead (out of memory) is read by its job.
    if (failures[0]) std::rethrow_exception(failures[0]);
  });
  const Master& master = finish_master(*run);
  outcome.master = master_record(master, output_path(settings, MASTER_PACK));
  if (!read) {
    outcome.master.state = RecordState::FATAL;
    take_counts(outcome.master, run->diag);
    outcome.status = 1;
    return outcome;
  }

  if (!write_master) {
    // Read and checked as the reference of a translation; its outputs are not this run's.
    outcome.master.state = master.error_count != 0 ? RecordState::FAILED : RecordState::CHECK;
    take_counts(outcome.master, run->diag);
  }
  bool pseudo_written = true;
  std::vector<TranslationStatus> records = run_in_order(
      workers, start_order, settings.jobs,
      [&](size_t i, std::string& messages, const JobThreads& threads) {
        if (i >= first) {
          size_t t = i - first;
          return compile_translation(master, translations[t], early[t] ? &*early[t] : nullptr,
                                     settings, threads, workers, released, messages);
        }
        TranslationStatus status;
        status.record = outcome.master;
        run->diag.capture = &messages;
        run->threads = threads();
        // Nothing is written, and no old output touched, once an error has been seen.
        bool written = master.error_count != 0 || survive_fatal(run->diag, [&] {
                         write_master_outputs(*run, settings, released);
                       });
        status.record.state =
            written ? finished_state(run->diag, settings.check) : RecordState::FATAL;
        take_counts(status.record, run->diag);
        if (!settings.pseudo_file.empty() && master.error_count == 0) {
          pseudo_written = write_pseudo_pack(*run, settings, messages);
        }
        return status;
      });
  released.finish();
  if (write_master) {
    outcome.master = std::move(records.front().record);
    records.erase(records.begin());
  }
  for (TranslationStatus& status : records) outcome.translations.push_back(status.record);
  if (!settings.report_file.empty()) outcome.statuses = std::move(records);

  bool failed =
      outcome.master.state == RecordState::FAILED || outcome.master.state == RecordState::FATAL;
  int64_t warnings = outcome.master.warnings;
  for (const ResultRecord& record : outcome.translations) {
    failed = failed || record.state == RecordState::FAILED || record.state == RecordState::FATAL;
    warnings += record.warnings;
  }
  if (settings.fail_on_warning && warnings != 0) failed = true;
  if (!pseudo_written) failed = true;
  if (!settings.report_file.empty() && !write_report(master, settings, outcome.statuses)) {
    failed = true;
  }
  outcome.status = failed ? 1 : 0;
  return outcome;
}

std::vector<std::string> find_translations(std::vector<std::string>& not_compiled) {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it("lang", error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    // As the shell's lang/*.txt would, hidden files stay out: editors keep their own there.
    if (name.empty() || name[0] == '.') {
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    std::error_code no_status;
    if (!fs::is_regular_file(it->path(), no_status) || !ends_with(name, ".txt", true)) continue;
    std::string path = it->path().generic_string();
    bool top_level = it.depth() == 0;
    if (top_level && ends_with(name, ".txt", false)) {
      if (path != MASTER_FILE) found.push_back(path);
    } else {
      not_compiled.push_back(path);
    }
  }
  std::sort(found.begin(), found.end());
  std::sort(not_compiled.begin(), not_compiled.end());
  return found;
}

std::string output_path(const RunSettings& settings, const std::string& name) {
  const std::string& dir = settings.output_dir;
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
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
