#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lexicomp::testing_support {

// Sets environment variables of this process, and with it of every process it starts, for as
// long as it lives; each is put back as it was.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  // nullopt: unset it.
  void set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// What git knows of the machine's configuration and of the directories above stays out:
// for as long as it lives, git reads no system or global configuration and finds no
// repository above `ceiling`.
struct IsolatedGit {
  explicit IsolatedGit(const std::filesystem::path& ceiling);
  ScopedEnvironment environment;
};

// A git repository for a test, made with `git init` in `root`: commits by a fixed author at
// the dates given, so their ids are the same every time.
class GitRepo {
 public:
  explicit GitRepo(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }
  // `git ARGS` in the repository; its standard output. A git that fails throws, with its
  // standard error.
  std::string git(const std::vector<std::string>& args, const std::string& date = "") const;
  // Stage everything and commit it, authored and committed at `date` ("2026-02-01T23:30:00
  // -0500"); the commit's 40 hex digits.
  std::string commit(const std::string& message, const std::string& date) const;

 private:
  std::filesystem::path root_;
};

}  // namespace lexicomp::testing_support
