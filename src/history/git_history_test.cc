/*
 * Checks the history functions against the real git, in repositories made in temporary
 * directories, and against small shell scripts named git that fail. The fixture first fixes git's
 * environment and then creates the repository, which the tests fill through write and commit with
 * fixed dates, so that the expected times are known. The functions find their repository from the
 * working directory, so a test enters it with ScopedDirectory before it asks.
 */
#include "history/git_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/git_test_support.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using history_testing::ScopedDirectory;
using history_testing::ScopedEnv;
using testing_support::TempDir;

// git as the tests need it: this machine's and the user's configuration left out, fixed names,
// and no repository found above a test's temporary directory (the tests may run inside one).
class GitSurroundings {
 public:
  // The names are given because git commit may refuse to work without an identity, and the new
  // HOME holds none. LC_ALL is C because the tests compare git's English messages word for word.
  GitSurroundings()
      : home_("HOME", home_dir_.path().string()),
        no_system_("GIT_CONFIG_NOSYSTEM", "1"),
        ceiling_("GIT_CEILING_DIRECTORIES", fs::canonical(home_dir_.path().parent_path()).string()),
        author_("GIT_AUTHOR_NAME", "Ann Author"),
        author_mail_("GIT_AUTHOR_EMAIL", "ann@example.org"),
        committer_("GIT_COMMITTER_NAME", "Cy Committer"),
        committer_mail_("GIT_COMMITTER_EMAIL", "cy@example.org"),
        language_("LC_ALL", "C") {}

 private:
  // Declared first: variables below are set from its path, and members are built in the order they
  // are declared.
  TempDir home_dir_;
  ScopedEnv home_, no_system_, ceiling_, author_, author_mail_, committer_, committer_mail_,
      language_;
};

// A repository made by the test, in a temporary directory.
class Repository : public TempDir {
 public:
  Repository() { git({"-c", "init.defaultBranch=main", "init", "-q"}); }

  GitOutput git(std::vector<std::string> args) const {
    // With "-C" and the path in front, args[2] is the first argument of the caller, such as "add".
    // A failing command marks the test as failed but does not stop it.
    args.insert(args.begin(), {"-C", path().string()});
    GitOutput output = run_git(args);
    if (output.status != 0) ADD_FAILURE() << "git " << args[2] << ": " << output.err;
    return output;
  }
  // Commit all there is, at `date` ("2024-01-01T10:00:00+0100"): its hash.
  std::string commit(const std::string& message, const std::string& date) const {
    // Blame tells the author date. The committer date is fixed with it, as it goes into the
    // commit's hash too.
    ScopedEnv author_date("GIT_AUTHOR_DATE", date);
    ScopedEnv committer_date("GIT_COMMITTER_DATE", date);
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
    std::string head = git({"rev-parse", "HEAD"}).out;
    return head.substr(0, head.size() - 1);
  }
};

struct Line {
  bool committed;
  std::string commit;
  int64_t time;
  std::string tz;
};

void expect_lines(const Blame& blame, const std::vector<Line>& expected) {
  EXPECT_TRUE(blame.tracked);
  EXPECT_EQ(blame.error, "");
  ASSERT_EQ(blame.lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(blame.lines[i].committed, expected[i].committed);
    EXPECT_EQ(blame.lines[i].commit, expected[i].commit);
    // git dates an uncommitted line by the clock, so there is no fixed time to compare.
    if (expected[i].committed) {
      EXPECT_EQ(blame.lines[i].author_time, expected[i].time);
      EXPECT_EQ(blame.lines[i].author_tz, expected[i].tz);
    }
  }
}

const std::string ODD_NAME = "de \xc3\xa9t\xe9 'x'.txt";  // blanks, UTF-8, a lone Latin-1 byte

class History : public ::testing::Test {
 protected:
  // Must stay before `repo`, whose constructor already runs git init and needs the environment in
  // place.
  GitSurroundings surroundings;
  Repository repo;
};

TEST_F(History, BlameGivesEachLinesCommitOrNotCommitted) {
  repo.write("lang/" + ODD_NAME, "one\ntwo\nthree\n");
  repo.write("lang/ab.txt", "x\n");
  std::string first = repo.commit("first", "2024-01-01T10:00:00+0100");
  repo.write("lang/" + ODD_NAME, "one\nTWO\nthree\n");
  std::string second = repo.commit("second", "2024-02-01T10:00:00-0230");
  // Edited, not committed: a line changed and one added.
  repo.write("lang/" + ODD_NAME, "ONE\nTWO\nthree\nfour");

  const std::vector<Line> expected = {{false, "", 0, ""},
                                      {true, second, 1706790600, "-0230"},
                                      {true, first, 1704099600, "+0100"},
                                      {false, "", 0, ""}};
  struct Place {
    fs::path directory;
    std::string path;
  } places[] = {{repo.path(), "lang/" + ODD_NAME},
                {repo.path() / "lang", ODD_NAME},
                {repo.path() / "lang", "../lang/./" + ODD_NAME},
                {repo.path() / "lang", (repo.path() / "lang" / ODD_NAME).string()}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.path);
    ScopedDirectory in(place.directory);
    expect_lines(blame_file(place.path), expected);
  }
}

TEST_F(History, UntrackedFilesHaveNoHistory) {
  repo.write("lang/ab.txt", "x\n");
  repo.write("lang/staged.txt", "x\ny\n");
  repo.commit("first", "2024-01-01T10:00:00+0000");
  repo.write("lang/staged.txt", "x\ny\n");
  repo.write("lang/untracked.txt", "x\n");
  repo.write("lang/a*.txt", "x\n");  // as a pattern it would match the tracked ab.txt
  repo.write("lang/:(glob)ab.txt", "x\n");
  repo.write("lang/added.txt", "a\nb\n");
  repo.git({"add", "--", "lang/added.txt"});

  ScopedDirectory in(repo.path() / "lang");
  // Blame fails for each, and ls-files then exits with 1, which blame_file turns into `tracked =
  // false` without an error. The last name exists nowhere and is treated like the rest.
  for (const char* name : {"untracked.txt", "a*.txt", ":(glob)ab.txt", "never-written.txt"}) {
    SCOPED_TRACE(name);
    Blame blame = blame_file(name);
    EXPECT_FALSE(blame.tracked);
    EXPECT_EQ(blame.error, "");
    EXPECT_TRUE(blame.lines.empty());
  }
  // Known to git, yet in no commit: every line not committed.
  expect_lines(blame_file("added.txt"), {{false, "", 0, ""}, {false, "", 0, ""}});
}

// Before the first commit there is no history at all: nothing is stale, and nothing fails.
TEST_F(History, ARepositoryWithoutACommitHasNoHistory) {
  repo.write("lang/staged.txt", "x\ny\n");
  repo.git({"add", "--", "lang/staged.txt"});
  ScopedDirectory in(repo.path());
  // ls-files does find the staged file, so the answer comes from the step behind it: rev-parse
  // finds no HEAD and exits with 1.
  Blame blame = blame_file("lang/staged.txt");
  EXPECT_FALSE(blame.tracked);
  EXPECT_EQ(blame.error, "");
}

TEST_F(History, BlameFailureSaysGitsReason) {
  repo.write("a.txt", "x\n");
  repo.commit("first", "2024-01-01T10:00:00+0000");
  // Gone from the working tree but still in the index, so ls-files succeeds, HEAD exists, and
  // blame's own message is passed on.
  fs::remove(repo.path() / "a.txt");
  TempDir elsewhere;
  elsewhere.write("b.txt", "x\n");
  ScopedDirectory in(repo.path());
  Blame deleted = blame_file("a.txt");
  EXPECT_TRUE(deleted.tracked);
  EXPECT_TRUE(deleted.lines.empty());
  EXPECT_EQ(deleted.error,
            "git blame failed: fatal: Cannot lstat 'a.txt': No such file or directory");
  Blame outside = blame_file((elsewhere.path() / "b.txt").string());
  // The message holds a temporary path, so just its start and the telling words are compared.
  // ls-files fails here with a status other than 1, so the file is not taken for an untracked one.
  EXPECT_TRUE(outside.error.starts_with("git blame failed: fatal: ")) << outside.error;
  EXPECT_NE(outside.error.find("outside repository"), std::string::npos) << outside.error;
}

TEST_F(History, FilesAsTheyWereInACommit) {
  std::string big(3 << 20, 'b');  // more than a pipe holds
  repo.write("lang/" + ODD_NAME, "old\n");
  repo.write("table/big.txt", big);
  repo.write("..dots.txt", "dots\n");
  // 27 counts the NUL and what follows it: 22 + 1 + 4. Without the length the string would end at
  // the NUL.
  repo.write("english.txt", std::string("no newline at the end \0 nul", 27));
  std::string first = repo.commit("first", "2024-01-01T10:00:00+0000");
  repo.write("lang/" + ODD_NAME, "new\n");
  std::string second = repo.commit("second", "2024-01-02T10:00:00+0000");
  repo.git({"mv", "english.txt", "lang/english.txt"});
  std::string third = repo.commit("third", "2024-01-03T10:00:00+0000");

  ScopedDirectory in(repo.path() / "lang");
  GitObjects objects;
  struct Case {
    std::string commit;
    std::string path;
    std::optional<std::string> bytes;
  } cases[] = {
      {first, ODD_NAME, "old\n"},
      {second, ODD_NAME, "new\n"},
      {first, "../table/big.txt", big},
      {first, "../english.txt", std::string("no newline at the end \0 nul", 27)},
      {first, "english.txt", std::nullopt},     // not yet there
      {third, "../english.txt", std::nullopt},  // moved away
      {third, "english.txt", std::string("no newline at the end \0 nul", 27)},
      {first, (repo.path() / "lang" / ODD_NAME).string(), "old\n"},
      {first, "../lang", std::nullopt},                // a directory is no file
      {std::string(40, '1'), ODD_NAME, std::nullopt},  // no such commit
      {"no-such-branch", ODD_NAME, std::nullopt},
      {second, ODD_NAME, "new\n"},  // asked again, the same process
      {first, "../..dots.txt", "dots\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commit + ":" + c.path);
    std::string error;
    // A file the commit does not have gives nullopt with an empty error: an answer, not a failure.
    // The cases share one GitObjects, so a reply left half read would spoil the cases behind it.
    EXPECT_EQ(objects.file_at(c.commit, c.path, error), c.bytes);
    EXPECT_EQ(error, "");
  }
  std::string error;
  // cat-file takes one request per line, so this name would count as two and the replies would
  // fall out of step.
  EXPECT_EQ(objects.file_at(first, "a\nb", error), std::nullopt);
  EXPECT_EQ(error, "git cat-file cannot be asked for a name that holds a line break");
  error.clear();
  EXPECT_EQ(objects.file_at(first, "../../elsewhere.txt", error), std::nullopt);
  EXPECT_EQ(error, "'../../elsewhere.txt' is outside the repository");
  error.clear();
  // To git, ":path" names the file in the index, so an empty commit must be refused rather than
  // sent.
  EXPECT_EQ(objects.file_at("", ODD_NAME, error), std::nullopt);
  EXPECT_EQ(error, "git cat-file was asked for a file of no commit");
  error.clear();
  EXPECT_EQ(objects.file_at(first, "/", error), std::nullopt);
  EXPECT_EQ(error, "'/' is outside the repository");
  // Still answers after the requests it refused.
  error.clear();
  EXPECT_EQ(objects.file_at(first, ODD_NAME, error), "old\n");
  EXPECT_EQ(error, "");
  // There is no directory lang/sub; the ".." has to be resolved in the text of the path.
  EXPECT_EQ(objects.file_at(first, "../lang/sub/../" + ODD_NAME, error), "old\n");
  EXPECT_EQ(error, "");

  // The blob's name: the same for commits that left the file alone, git's own for each.
  std::string in_first = objects.blob_at(first, "../table/big.txt", error).value_or("");
  std::string in_third = objects.blob_at(third, "../table/big.txt", error).value_or("");
  std::string in_second = objects.blob_at(second, ODD_NAME, error).value_or("");
  EXPECT_EQ(objects.blob(in_second, error), "new\n");
  EXPECT_EQ(in_first, in_third);
  // Comparing with git's own answer also rules out that both names above are empty, which would be
  // equal too.
  EXPECT_EQ(in_first + "\n", repo.git({"rev-parse", first + ":table/big.txt"}).out);
  EXPECT_EQ(in_second + "\n", repo.git({"rev-parse", second + ":lang/" + ODD_NAME}).out);
  EXPECT_EQ(error, "");

  // From several threads at once, one request at a time.
  std::vector<std::thread> threads;
  // One counter for each thread, written by that thread alone and read after the joins, so no lock
  // is needed.
  std::vector<int> wrong(6, 0);
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 30; ++round) {
        std::string thread_error;
        // Threads 0 and 1 ask for different commits in the same round, so a reply handed to the
        // wrong thread can show up as wrong bytes.
        bool old = (round + t) % 2 == 0;
        auto bytes = objects.file_at(old ? first : second, ODD_NAME, thread_error);
        if (bytes != (old ? "old\n" : "new\n") || !thread_error.empty()) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : wrong) EXPECT_EQ(count, 0);
}

// A git that dies under cat-file's requests is an error for each of them, not a crash.
TEST_F(History, CatFileThatDiesIsAnError) {
  TempDir bin;
  // Says yes to rev-parse. Otherwise it takes one request, announces 100 bytes, sends "short" and
  // dies: a whole reply when a name is asked for, a broken one when bytes are.
  bin.write(
      "git",
      "#!/bin/sh\ntest \"$1\" = rev-parse && exit 0\nread request\nprintf 'abc blob 100\\nshort'\n"
      "echo 'fatal: gone' >&2\nexit 2\n");
  fs::permissions(bin.path() / "git", fs::perms::owner_all);
  ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  GitObjects objects;
  // The name is answered before that process dies too; the bytes are not.
  for (const char* said : {"git cat-file --batch ended before its reply: fatal: gone",
                           "git cat-file --batch-check ended before its reply: fatal: gone"}) {
    std::string error;
    EXPECT_EQ(objects.file_at("HEAD", "a.txt", error), std::nullopt);
    EXPECT_EQ(error, said);
  }
  // With git gone from PATH a new GitObjects is needed, since the old one keeps the process it
  // made at its first request.
  TempDir empty;
  ScopedEnv no_git("PATH", empty.path().string());
  GitObjects without_git;
  std::string error;
  EXPECT_EQ(without_git.file_at("HEAD", "a.txt", error), std::nullopt);
  EXPECT_EQ(error, "git cat-file: git is not on PATH");
}

TEST_F(History, WhyTheHistoryCannotBeRead) {
  repo.write("a.txt", "x\n");
  repo.commit("first", "2024-01-01T10:00:00+0000");
  repo.write("a.txt", "y\n");
  repo.commit("second", "2024-01-02T10:00:00+0000");
  fs::create_directories(repo.path() / "sub" / "dir");
  TempDir outside;
  TempDir shallow_parent;
  fs::path shallow = shallow_parent.path() / "shallow";
  run_git({"clone", "-q", "--depth", "1", "file://" + repo.path().string(), shallow.string()});
  TempDir empty;
  TempDir failing;
  // This git fails without a word, so the reason must tell its exit status; the next one prints a
  // message, which must be passed on.
  failing.write("git", "#!/bin/sh\nexit 1\n");
  failing.write("says/git", "#!/bin/sh\necho 'fatal: something broke' >&2\nexit 128\n");
  fs::permissions(failing.path() / "git", fs::perms::owner_all);
  fs::permissions(failing.path() / "says/git", fs::perms::owner_all);

  // Inside .git git does run, but there is no work tree, hence a reason of its own without a
  // message from git.
  struct Case {
    fs::path directory;
    std::optional<std::string> path;  // PATH, when not the test's own
    std::string why;
  } cases[] = {
      {repo.path(), std::nullopt, ""},
      {repo.path() / "sub" / "dir", std::nullopt, ""},
      {outside.path(), std::nullopt,
       "--stale needs a git work tree: fatal: not a git repository (or any of the parent "
       "directories): .git"},
      {repo.path() / ".git", std::nullopt,
       "--stale needs a git work tree, and the working directory is not in one"},
      {shallow, std::nullopt,
       "--stale needs the repository's history, and this is a shallow clone: fetch it whole (git "
       "fetch --unshallow)"},
      {repo.path(), empty.path().string(), "--stale needs git, which is not on PATH"},
      {repo.path(), failing.path().string(),
       "--stale needs a git work tree: git rev-parse failed with exit status 1"},
      {repo.path(), (failing.path() / "says").string(),
       "--stale needs a git work tree: fatal: something broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory.string());
    ScopedDirectory in(c.directory);
    std::optional<ScopedEnv> path;
    if (c.path) path.emplace("PATH", *c.path);
    EXPECT_EQ(history_unavailable(), c.why);
  }
}

}  // namespace
}  // namespace lexicomp
