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

// A temporary working directory with empty lang/ and table/, the layout the tool expects.
struct Workspace : TempDir {
  Workspace();
  ProcessResult run(const std::vector<std::string>& args = {}) const {
    return run_lexicomp(path(), args);
  }
};

}  // namespace lexicomp::testing_support
