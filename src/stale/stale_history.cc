#include "stale/stale_history.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace lexicomp {

StaleHistory::StaleHistory(const std::vector<std::string>& files, WorkerPool* workers) {
  std::vector<Blame> found(files.size());
  // The blames take longest, so they go first; beside them, whether the history can be read
  // at all, and the start of the processes that give the commits' master files.
  const size_t check = files.size();
  std::vector<std::exception_ptr> failures = run_parts(workers, files.size() + 2, [&](size_t k) {
    if (k == check) {
      unavailable_ = history_unavailable();
      return;
    }
    if (k > check) {
      objects_.prepare();
      return;
    }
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
  rethrow_first_failure(run_parts(workers, commits.size(), [&](size_t k) {
    commit_texts(today, *commits[(start + k) % commits.size()]);
  }));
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
