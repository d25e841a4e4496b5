#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "history/git_history.h"
#include "history/git_test_support.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

using history_testing::ScopedEnv;
using testing_support::TempDir;

size_t open_descriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

bool has_children() {
  errno = 0;
  return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

// Trailing blanks go, so output and input differ and both are far larger than a pipe holds.
std::string blank_ended_lines(size_t count, char mark) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string(1, mark) + std::to_string(i) + "  \n";
  return text;
}

std::string stripped(const std::string& text) {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    out += text.substr(start, end - 2 - start) + "\n";
    start = end + 1;
  }
  return out;
}

TEST(RunGit, FeedsInputAndTakesBothOutputsWhole) {
  std::string input = blank_ended_lines(400000, 'x');  // some 4 MB each way
  GitOutput stripped_output = run_git({"stripspace"}, input);
  EXPECT_TRUE(stripped_output.started);
  EXPECT_EQ(stripped_output.status, 0);
  EXPECT_EQ(stripped_output.out, stripped(input));
  EXPECT_EQ(stripped_output.err, "");

  GitOutput failed = run_git({"no-such-command"});
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_TRUE(failed.err.starts_with("git: 'no-such-command' is not a git command.")) << failed.err;
  EXPECT_FALSE(has_children());
}

// A git that ends without reading its input: the write fails, lexicomp goes on.
TEST(RunGit, GitThatReadsNoInputIsNoCrash) {
  GitOutput version = run_git({"--version"}, std::string(16 << 20, 'x'));
  EXPECT_TRUE(version.started);
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("git version ")) << version.out;
  EXPECT_FALSE(has_children());
}

TEST(RunGit, NotStartedWithoutGitOnPath) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  GitOutput output = run_git({"--version"});
  EXPECT_FALSE(output.started);
  EXPECT_EQ(output.status, -1);
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err, "");
}

TEST(RunGit, ReportsTheExitOfAGitThatIsNotGit) {
  TempDir bin;
  bin.write("git",
            "#!/bin/sh\nhead -c 3\necho ' out'\necho 'hint: first' >&2\n"
            "echo 'fatal: the reason  ' >&2\nexit 3\n");
  std::filesystem::permissions(bin.path() / "git", std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  GitOutput output = run_git({"x"}, "abcdef");
  EXPECT_TRUE(output.started);
  EXPECT_EQ(output.status, 3);
  EXPECT_EQ(output.out, "abc out\n");
  EXPECT_EQ(output.err, "hint: first\nfatal: the reason  \n");
  EXPECT_EQ(git_failure("git x", output), "git x failed: fatal: the reason");
}

// git holds no other file of lexicomp's open: not an output being written, nor the pipes of
// another git, whose reader would otherwise wait for their end as long as this git lives.
TEST(RunGit, GitGetsOnlyItsStandardStreams) {
  TempDir bin;
  bin.write("git", "#!/bin/sh\nexec ls /proc/self/fd\n");
  std::filesystem::permissions(bin.path() / "git", std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  int inherited = open("/dev/null", O_RDONLY);  // as an output opened without O_CLOEXEC
  ASSERT_GE(inherited, 0);
  GitOutput output = run_git({});
  close(inherited);
  EXPECT_EQ(output.status, 0);
  EXPECT_EQ(output.out, "0\n1\n2\n3\n");  // 3: ls's own look at the directory
}

TEST(RunGit, FailureNamesGitsReasonOrItsExit) {
  struct Case {
    GitOutput output;
    const char* failure;
  } cases[] = {
      {{false, -1, "", ""}, "git blame: git is not on PATH"},
      {{true, 128, "", "fatal: no such path 'a b' in HEAD\n"},
       "git blame failed: fatal: no such path 'a b' in HEAD"},
      {{true, 1, "", "\n  \nwarning: first\nerror: second\r\nfatal: third\n"},
       "git blame failed: error: second"},
      {{true, 1, "", "just words"}, "git blame failed: just words"},
      {{true, 1, "", ""}, "git blame failed with exit status 1"},
      {{true, -1, "", ""}, "git blame was ended by a signal"},
  };
  for (const Case& c : cases) EXPECT_EQ(git_failure("git blame", c.output), c.failure);
}

// Blames run on several threads at once: each git gets its own input and no other's pipes,
// and every one is reaped.
TEST(RunGit, ManyAtOnceOnThreads) {
  size_t descriptors = open_descriptors();
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([t, &failures] {
      std::string input = blank_ended_lines(20000 + t * 1000, static_cast<char>('a' + t));
      for (int round = 0; round < 10; ++round) {
        GitOutput output = run_git({"stripspace"}, input);
        if (output.status != 0 || output.out != stripped(input)) {
          failures[t] = "thread " + std::to_string(t) + " round " + std::to_string(round);
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_FALSE(has_children());
}

}  // namespace
}  // namespace lexicomp
