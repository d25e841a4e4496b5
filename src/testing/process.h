#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lexicomp::testing_support {

// A fresh directory under the system's temporary directory, removed with all it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Write `bytes` to the file at `relative`, creating its directories.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Run the built lexicomp with `args` in `working_directory`, capturing both streams. A
// `file_size_limit` above 0 makes every write past that many bytes of a file fail, as on a
// full device (the captured streams are files too, so leave room for them); an
// `address_space_limit` above 0 caps the process's memory map at that many bytes, which
// leaves it fewer threads (each needs room for its stack) or none.
ProcessResult run_lexicomp(const std::filesystem::path& working_directory,
                           const std::vector<std::string>& args, long file_size_limit = 0,
                           long address_space_limit = 0);

// Start one lexicomp per argument list in `working_directory` at once, then wait for all.
std::vector<ProcessResult> run_lexicomp_together(const std::filesystem::path& working_directory,
                                                 const std::vector<std::vector<std::string>>& runs);

// Every file under `root` (recursively, by its path relative to it) with its bytes: what a run
// left behind.
std::map<std::string, std::string> files_under(const std::filesystem::path& root);

// The names under `directory` (recursively, relative to it) that look like a temporary file of
// an output: what a failed or finished run must not leave behind.
std::vector<std::string> temporary_files(const std::filesystem::path& directory);

// Makes a directory read-only for as long as it lives: by its permission bits, or, for root,
// whom permission bits do not stop, by a read-only bind mount. `active` is false when neither
// could be done here.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const std::filesystem::path& directory);
  ~ReadOnlyDirectory();
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
  bool active() const { return active_; }

 private:
  std::filesystem::path directory_;
  bool mounted_ = false;
  bool active_ = false;
};

// A temporary working directory with empty lang/ and table/, the layout the tool expects.
struct Workspace : TempDir {
  Workspace();
  ProcessResult run(const std::vector<std::string>& args = {}, long file_size_limit = 0) const {
    return run_lexicomp(path(), args, file_size_limit);
  }
};

}  // namespace lexicomp::testing_support
