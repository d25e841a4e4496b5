#include "stale/stale_history.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "source/language_reader.h"

namespace lexicomp {
namespace {

// How many of the master file's latest versions are compared while the blames run: as many as
// a run has threads, at most; translations mostly date from the latest few.
constexpr size_t RECENT_MASTERS = 16;

}  // namespace

StaleHistory::StaleHistory(const std::vector<std::string>& files, WorkerPool* workers) {
  std::vector<Blame> found(files.size());
  // The blames take longest, so they go first; beside them, whether the history can be read
  // at all, and the start of the processes that give the commits' master files.
  const size_t check = files.size();
  blames_left_ = files.size();
  std::vector<std::exception_ptr> failures = run_parts(workers, files.size() + 3, [&](size_t k) {
    if (k == check) {
      unavailable_ = history_unavailable();
      return;
    }
    if (k == check + 1) {
      objects_.prepare();
      return;
    }
    if (k == check + 2) {
      if (!files.empty()) compare_recent_masters(workers, RECENT_MASTERS);
      return;
    }
    struct Blamed {
      std::atomic<size_t>& left;
      ~Blamed() { --left; }
    } blamed{blames_left_};
    const std::string& file = files[k];
    std::error_code error;
    // A file that is not there is the reader's to report, as without --stale.
    if (!std::filesystem::is_regular_file(file, error)) {
      found[k].tracked = false;
      return;
    }
    // git would blame a link's own text; its lines are those of the file it leads to.
    std::string path = file;
    if (std::filesystem::is_symlink(path, error)) {
      std::filesystem::path target = std::filesystem::canonical(path, error);
      if (!error) path = std::filesystem::relative(target, error).string();
      if (error) path = file;
    }
    Blame& blame = found[k] = blame_file(path);
    if (blame.error.empty()) resolve_master_blobs(blame);
  });
  for (size_t i = 0; i < files.size(); ++i) {
    if (failures[i] != nullptr) found[i].error = "out of memory";
    if (!found[i].error.empty() && failure_.empty()) {
      failure_ = found[i].error;
      failed_file_ = files[i];
    }
    blames_.emplace(files[i], std::move(found[i]));
  }
  for (size_t k = check; k < failures.size(); ++k) {
    if (failures[k] != nullptr && failure_.empty()) failure_ = "out of memory";
  }
}

void StaleHistory::compare_recent_masters(WorkerPool* workers, size_t versions) {
  if (blames_left_ == 0) return;  // a run without helpers blamed first
  // The blob each of the latest commits that changed the master file left it as.
  GitOutput log = run_git({"log", "--format=", "--raw", "--no-abbrev", "-n",
                           std::to_string(versions), "--", MASTER_FILE});
  if (!log.started || log.status != 0 || blames_left_ == 0) return;
  std::vector<std::string> blobs;
  std::unordered_set<std::string_view> seen;
  for (std::string_view rest = log.out; !rest.empty();) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // ":100644 100644 <before> <after> M\tpath"
    if (!line.starts_with(':')) continue;
    size_t after = 0;
    for (int field = 0; field < 3 && after != std::string_view::npos; ++field) {
      after = line.find(' ', after + 1);
    }
    if (after == std::string_view::npos) continue;
    std::string_view blob = line.substr(after + 1, line.find(' ', after + 1) - after - 1);
    if (blob.find_first_not_of('0') == std::string_view::npos) continue;  // deleted there
    if (seen.insert(blob).second) blobs.emplace_back(blob);
  }
  auto today = std::make_unique<Run>();
  std::string said;  // the run's own reading says what there is to say
  today->diag.capture = &said;
  if (blobs.empty() ||
      !survive_fatal_report([&] { read_language_file(*today, MASTER_FILE, true); })) {
    return;
  }
  std::vector<std::optional<OldMasterTexts>> texts(blobs.size());
  run_parts_or_throw(workers, blobs.size(), [&](size_t i) {
    // Once the blames are in, the rest is read when a commit asks for it.
    if (blames_left_ == 0) return;
    std::string error;
    std::optional<std::string> bytes = objects_.blob(blobs[i], error);
    if (bytes) texts[i] = changed_master_texts(*today->master, &*bytes);
  });
  for (size_t i = 0; i < blobs.size(); ++i) {
    if (texts[i]) compared_.emplace(blobs[i], std::move(*texts[i]));
  }
  read_today_ = std::move(today);
}

OldMasterTexts* StaleHistory::compared_already(const Master& today, const std::string& blob) {
  // The file may have changed since: its comparisons hold only for the master of the run.
  std::call_once(checked_, [&] {
    compared_today_ = read_today_ != nullptr && same_master_texts(*read_today_->master, today);
  });
  if (!compared_today_) return nullptr;
  auto found = compared_.find(blob);
  return found != compared_.end() ? &found->second : nullptr;
}

// A git that cannot tell which master file a commit had fails the run before anything is read,
// as a blame that fails does. The names are asked while other files are still being blamed.
void StaleHistory::resolve_master_blobs(Blame& blame) {
  std::unordered_set<std::string_view> seen;
  for (const BlameLine& line : blame.lines) {
    if (!line.committed || !seen.insert(line.commit).second) continue;
    Commit* entry;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::unique_ptr<Commit>& slot = commits_[line.commit];
      if (slot != nullptr) continue;  // another file's blame named it first
      slot = std::make_unique<Commit>();
      entry = slot.get();
    }
    entry->object = objects_.blob_at(line.commit, MASTER_FILE, entry->error);
    entry->resolved = true;
    if (!entry->error.empty()) {
      blame.error = entry->error;
      return;
    }
  }
}

const StaleHistory::Commit& StaleHistory::commit_texts(const Master& today,
                                                       const std::string& commit) {
  Commit* entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Commit>& slot = commits_[commit];
    if (slot == nullptr) slot = std::make_unique<Commit>();
    entry = slot.get();
  }
  std::call_once(entry->read, [&] {
    // No master then: nothing to compare with, as for a master with the texts of today.
    static const OldMasterTexts no_master;
    entry->texts = &no_master;
    if (!entry->resolved) entry->object = objects_.blob_at(commit, MASTER_FILE, entry->error);
    const std::optional<std::string>& object = entry->object;
    if (!object) return;
    Blob* blob;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::unique_ptr<Blob>& slot = blobs_[*object];
      if (slot == nullptr) slot = std::make_unique<Blob>();
      blob = slot.get();
    }
    std::call_once(blob->read, [&] {
      if (OldMasterTexts* known = compared_already(today, *object)) {
        blob->texts = std::move(*known);
        return;
      }
      std::optional<std::string> bytes = objects_.blob(*object, blob->error);
      if (bytes) blob->texts = changed_master_texts(today, &*bytes);
    });
    if (!blob->error.empty()) {
      entry->error = blob->error;
      return;
    }
    entry->texts = &blob->texts;
  });
  return *entry;
}

std::vector<StaleString> StaleHistory::judge(const Master& today, const Translation& translation,
                                             WorkerPool* workers, std::string& error) {
  auto found = blames_.find(translation.file);
  if (found == blames_.end() || !found->second.tracked) return {};
  // Every commit's master is read once for the whole run. Translations that start each at
  // another place of their list read different ones at once rather than wait for each other.
  std::vector<const std::string*> commits;
  std::unordered_set<std::string_view> seen;
  for (const BlameLine& line : found->second.lines) {
    if (line.committed && seen.insert(line.commit).second) commits.push_back(&line.commit);
  }
  const size_t start =
      commits.empty() ? 0 : std::hash<std::string>()(translation.file) % commits.size();
  run_parts_or_throw(workers, commits.size(), [&](size_t k) {
    commit_texts(today, *commits[(start + k) % commits.size()]);
  });
  static const OldMasterTexts none;
  // Neighbouring lines mostly share their commit: the shared cache is asked once per commit.
  std::unordered_map<std::string, const OldMasterTexts*> asked;
  return find_stale_strings(today, translation, found->second.lines,
                            [&](const std::string& commit) -> const OldMasterTexts& {
                              const OldMasterTexts*& known = asked[commit];
                              if (known != nullptr) return *known;
                              const Commit& texts = commit_texts(today, commit);
                              if (texts.error.empty()) return *(known = texts.texts);
                              if (error.empty()) error = texts.error;
                              return *(known = &none);
                            });
}

}  // namespace lexicomp
