#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexicomp {

// What one git command gave.
struct GitOutput {
  bool started = false;  // false: git could not be run at all (not on PATH)
  int status = -1;       // its exit status; -1 when it did not exit normally
  std::string out;       // its standard output, whole
  std::string err;       // its standard error, whole
};

// Run `git ARGS...` without a shell, in the working directory, with `input` on its standard
// input. Paths in ARGS go behind "--".
GitOutput run_git(const std::vector<std::string>& args, std::string_view input = {});

// One line saying why `command` (as "git blame") failed: git's own message when it gave one,
// else its exit status; or that git is not on PATH.
std::string git_failure(std::string_view command, const GitOutput& output);

// Why the history of the working directory cannot be read, as one line for an error ("git is
// not on PATH", "... is not in a git work tree: <git's own message>", a shallow clone); empty
// when it can.
std::string history_unavailable();

// One line of a file as `git blame --porcelain` tells its history.
struct BlameLine {
  bool committed = false;   // false: the line is not committed yet
  std::string commit;       // 40 hex digits, when committed
  int64_t author_time = 0;  // seconds since 1970, as git gives it
  std::string author_tz;    // "+0100"
};

// A file's blame, one BlameLine per line of the file as it is in the working tree.
struct Blame {
  bool tracked = true;  // false: git does not track the file, so it has no history
  std::vector<BlameLine> lines;
  std::string error;  // not empty when git failed (its own message) or its output was unreadable
};

// Parse the output of `git blame --porcelain` into one BlameLine per line, in line order.
// False, with `error`, on output that does not read as porcelain; never crashes on any bytes.
bool parse_blame_porcelain(std::string_view porcelain, std::vector<BlameLine>& lines,
                           std::string& error);

// `git blame --porcelain -- PATH` of the working tree's file.
Blame blame_file(const std::string& path);

// One `git cat-file --batch` process for a whole run; any thread may ask, one at a time.
class GitObjects {
 public:
  GitObjects();
  ~GitObjects();
  GitObjects(const GitObjects&) = delete;
  GitObjects& operator=(const GitObjects&) = delete;

  // Start the processes that answer, so that the first requests need not wait for them.
  void prepare();
  // The name of the blob of `path` (relative to the working directory) as it was in `commit`:
  // commits that did not change the file give the same one. nullopt when that commit has no
  // such file, or on a failure, which sets `error` (git's message).
  std::optional<std::string> blob_at(const std::string& commit, const std::string& path,
                                     std::string& error);
  // The bytes of the blob `name`; nullopt on a failure, which sets `error`.
  std::optional<std::string> blob(const std::string& name, std::string& error);
  // Both: the bytes of `path` as it was in `commit`.
  std::optional<std::string> file_at(const std::string& commit, const std::string& path,
                                     std::string& error);

 private:
  struct Process;
  Process* process();
  std::once_flag started_;
  // Names and bytes come from two processes, so that a name is not asked behind a file's bytes.
  std::mutex names_mutex_;
  std::mutex bytes_mutex_;
  Process* process_ = nullptr;  // made at the first request
};

}  // namespace lexicomp
