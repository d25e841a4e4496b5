/*
 * Runs the real git in a test's repository and keeps the machine's own settings away from it.
 * GitRepo creates the repository on construction, and commit() is built from calls to git(), which
 * forks a child, collects its output in temporary files and turns a failed exit into an exception.
 * IsolatedGit works on the environment of the test process, which children inherit at fork, so it
 * has to be alive before the first git command runs.
 */
#include "testing/git_repo.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace lexicomp::testing_support {

namespace fs = std::filesystem;

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
  // Only the first change of a name records the old value. With X=a outside, set to b and then to
  // c, the saved value stays a, and that is what the destructor restores.
  if (saved_.find(name) == saved_.end()) {
    const char* old = std::getenv(name.c_str());
    // nullopt records that the variable was absent, so the destructor removes it instead of
    // leaving it empty.
    saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

IsolatedGit::IsolatedGit(const fs::path& ceiling) {
  environment.set("GIT_CONFIG_NOSYSTEM", "1");
  environment.set("GIT_CONFIG_GLOBAL", "/dev/null");
  environment.set("GIT_CEILING_DIRECTORIES", ceiling.string());
  // Any of these, inherited from the caller, would send git to another repository, index or object
  // store than the one in its working directory.
  for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY"}) {
    environment.set(name, std::nullopt);
  }
}

GitRepo::GitRepo(fs::path root) : root_(std::move(root)) {
  fs::create_directories(root_);
  git({"init", "-q", "-b", "main"});
}

std::string GitRepo::git(const std::vector<std::string>& args, const std::string& date) const {
  std::vector<std::string> storage{"git", "-c", "user.name=Test Author", "-c",
                                   "user.email=author@example.org"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // With files instead of pipes, git can write any amount to both streams while the parent just
  // waits for its exit.
  char out_name[] = "/tmp/git_repo_out_XXXXXX";
  char err_name[] = "/tmp/git_repo_err_XXXXXX";
  int out = mkstemp(out_name);
  int err = mkstemp(err_name);
  if (out < 0 || err < 0) throw std::runtime_error("mkstemp failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || chdir(root_.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Set in the child only, so one commit's date does not reach later commands. The committer
    // variables take precedence over the user.name and user.email given with -c, which still name
    // the author.
    if (!date.empty()) {
      setenv("GIT_AUTHOR_DATE", date.c_str(), 1);
      setenv("GIT_COMMITTER_DATE", date.c_str(), 1);
      setenv("GIT_COMMITTER_NAME", "Test Committer", 1);
      setenv("GIT_COMMITTER_EMAIL", "committer@example.org", 1);
    }
    execvp("git", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto slurp = [](int fd) {
    std::string bytes;
    char buffer[4096];
    // The child wrote through a duplicate of this descriptor and so moved the shared offset to the
    // end; without the rewind nothing would be read.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    close(fd);
    return bytes;
  };
  std::string stdout_bytes = slurp(out);
  std::string stderr_bytes = slurp(err);
  unlink(out_name);
  unlink(err_name);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("git " + (args.empty() ? "" : args[0]) + " failed: " + stderr_bytes);
  }
  return stdout_bytes;
}

std::string GitRepo::commit(const std::string& message, const std::string& date) const {
  git({"add", "-A"});
  git({"commit", "-q", "-m", message}, date);
  std::string id = git({"rev-parse", "HEAD"});
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

}  // namespace lexicomp::testing_support
