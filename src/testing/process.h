#pragma once

#include <filesystem>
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

// Run the built lexicomp with `args` in `working_directory`, capturing both streams.
ProcessResult run_lexicomp(const std::filesystem::path& working_directory,
                           const std::vector<std::string>& args);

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
  ProcessResult run(const std::vector<std::string>& args = {}) const {
    return run_lexicomp(path(), args);
  }
};

}  // namespace lexicomp::testing_support
