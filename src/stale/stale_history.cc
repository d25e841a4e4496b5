#include "stale/stale_history.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace lexicomp {

StaleHistory::StaleHistory(const std::vector<std::string>& files, int32_t jobs) {
  std::vector<Blame> found(files.size());
  std::atomic<size_t> next{0};
  auto blame_next = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      std::error_code error;
      // A file that is not there is the reader's to report, as without --stale.
      if (!std::filesystem::is_regular_file(files[i], error)) {
        found[i].tracked = false;
        continue;
      }
      // git would blame a link's own text; its lines are those of the file it leads to.
      std::string path = files[i];
      if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::path target = std::filesystem::canonical(path, error);
        if (!error) path = std::filesystem::relative(target, error).string();
        if (error) path = files[i];
      }
      try {
        found[i] = blame_file(path);
      } catch (const std::bad_alloc&) {
        found[i].error = "out of memory";
      }
    }
  };
  size_t helpers = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), files.size());
  std::vector<std::thread> threads;
  // The master files of the commits are asked for once the blames are in.
  try {
    threads.emplace_back([this] { objects_.prepare(); });
  } catch (const std::system_error&) {
    objects_.prepare();
  }
  for (size_t k = 1; k < helpers; ++k) {
    // Where the system gives no more threads, those there are blame the rest.
    try {
      threads.emplace_back(blame_next);
    } catch (const std::system_error&) {
      break;
    }
  }
  blame_next();
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < files.size(); ++i) {
    if (!found[i].error.empty() && failure_.empty()) {
      failure_ = found[i].error;
      failed_file_ = files[i];
    }
    blames_.emplace(files[i], std::move(found[i]));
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
    std::optional<std::string> object = objects_.blob_at(commit, MASTER_FILE, entry->error);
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
