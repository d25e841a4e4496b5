#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "history/git_history.h"
#include "run/master.h"
#include "stale/stale_strings.h"

namespace lexicomp {

// What --stale knows of the repository for one run: the blame of every translation, taken
// before anything is read, and the master texts of each commit they name, read once however
// many translations ask. Any thread may ask.
class StaleHistory {
 public:
  // Blame `files`, several at once on `workers`. Where the history cannot be read at all:
  // `unavailable()`, one line saying what --stale needs. On a failure of git: one line naming
  // the cause, and `failed()`.
  StaleHistory(const std::vector<std::string>& files, WorkerPool* workers);
  StaleHistory(const StaleHistory&) = delete;
  StaleHistory& operator=(const StaleHistory&) = delete;

  const std::string& unavailable() const { return unavailable_; }
  const std::string& failure() const { return failure_; }
  bool failed() const { return !failure_.empty(); }
  // The file the failure is about.
  const std::string& failed_file() const { return failed_file_; }

  // The stale strings of `translation`, read against `today`; `error` set when git failed.
  // The master files of its commits are read on `workers`.
  std::vector<StaleString> judge(const Master& today, const Translation& translation,
                                 WorkerPool* workers, std::string& error);

 private:
  // The master of a commit: that of its blob, which most commits share with others (those
  // that did not change it), so each blob is read once.
  struct Blob {
    std::once_flag read;
    OldMasterTexts texts;
    std::string error;
  };
  struct Commit {
    // Its master file's blob, once asked: none when the commit had no master file.
    bool resolved = false;
    std::optional<std::string> object;
    std::once_flag read;
    const OldMasterTexts* texts = nullptr;
    std::string error;
  };
  void resolve_master_blobs(Blame& blame);
  // While the blames run: the latest versions of the master file, compared with the master
  // file as it is, so that the commits the blames name mostly find theirs compared already.
  void compare_recent_masters(WorkerPool* workers, size_t versions);
  // What compare_recent_masters found for `blob`, if today's master is the one it read.
  OldMasterTexts* compared_already(const Master& today, const std::string& blob);
  const Commit& commit_texts(const Master& today, const std::string& commit);

  std::map<std::string, Blame> blames_;
  std::string unavailable_;
  std::string failure_;
  std::string failed_file_;
  GitObjects objects_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Commit>> commits_;
  std::map<std::string, std::unique_ptr<Blob>> blobs_;
  std::atomic<size_t> blames_left_{0};
  std::unique_ptr<Run> read_today_;  // the master file as compare_recent_masters read it
  std::map<std::string, OldMasterTexts> compared_;
  std::once_flag checked_;
  bool compared_today_ = false;  // read_today_ has the strings of the run's master
};

}  // namespace lexicomp
