// Any allocation of a run may fail: the run then reports that memory ran out, or gets by
// without what it asked for, and never ends in abort. Each run is a child process, in which
// one allocation fails, the first, then the second, and so on until a run needs fewer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/lexicomp_main.h"
#include "testing/git_repo.h"
#include "testing/process.h"

namespace {

// Allocations left before the one that fails; below 0, none fails. Every thread counts.
std::atomic<long> allocations_before_failure{-1};
std::atomic<bool> failure_met{false};

void* allocate(size_t size) {
  if (allocations_before_failure.load(std::memory_order_relaxed) >= 0 &&
      allocations_before_failure.fetch_sub(1) == 0) {
    failure_met = true;
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(size_t size) { return allocate_or_throw(size); }
void* operator new[](size_t size) { return allocate_or_throw(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::files_under;
using testing_support::Workspace;

struct Outcome {
  bool exited = false;  // rather than killed by a signal, as abort() does
  int status = 0;
  bool failure_met = false;  // false: the run needed fewer allocations
  std::string err;
};

// lexicomp_main(args) in `dir`, in a child process whose allocation number `failing` (from 0)
// fails; below 0, none does.
Outcome run_failing(const fs::path& dir, const std::vector<std::string>& args, long failing) {
  const fs::path err_path = dir / ".err";
  std::vector<const char*> argv{"lexicomp"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out = open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    allocations_before_failure = failing;
    int status = lexicomp_main(static_cast<int>(argv.size() - 1), argv.data());
    // Whether the failure was met goes out in a bit of the status lexicomp never uses.
    _exit(status | (failure_met ? 0 : 64));
  }
  Outcome outcome;
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  outcome.exited = WIFEXITED(wait_status);
  if (outcome.exited) {
    outcome.status = WEXITSTATUS(wait_status) & ~64;
    outcome.failure_met = (WEXITSTATUS(wait_status) & 64) == 0;
  }
  std::ifstream in(err_path);
  std::ostringstream err;
  err << in.rdbuf();
  outcome.err = err.str();
  fs::remove(err_path);
  return outcome;
}

// The examples' language files, a UTF-8 one outside lang/ for --to-latin1, and what `prepare`
// (a run without a failure, when it is not empty) makes of them.
void write_inputs(const Workspace& ws, const std::vector<std::string>& prepare) {
  for (const auto& entry : fs::directory_iterator(fs::path(LEXICOMP_EXAMPLES) / "lang")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ws.write("lang/" + entry.path().filename().string(), bytes.str());
  }
  ws.write("utf8.txt", "STR_TOWN_NAME :Caf\xC3\xA9 {TOWN}\n");
  if (!prepare.empty()) {
    ASSERT_EQ(0, run_failing(ws.path(), prepare, -1).status);
  }
}

struct Case {
  std::vector<std::string> args;
  std::vector<std::string> prepare;
  bool history = false;  // a git repository, in whose last commit a translated text changed
};

// A git history of the inputs in `ws`, for --stale to find a changed master text in.
void commit_history(const Workspace& ws) {
  testing_support::GitRepo repo(ws.path());
  repo.commit("The examples", "2026-01-01T10:00:00 +0000");
  std::string master = ws.read("lang/english.txt");
  const std::string old_text = "Build railway track";
  ASSERT_NE(std::string::npos, master.find(old_text));
  master.replace(master.find(old_text), old_text.size(), "Lay railway track");
  ws.write("lang/english.txt", master);
  repo.commit("A master text changed", "2026-02-01T10:00:00 +0000");
}

const char* const STATUS_PAGE = "status.html";

TEST(AllocationFailure, EveryAllocationOfARunMayFailWithoutAnAbortOrALostFile) {
#if defined(__SANITIZE_THREAD__)
  // Its std::call_once leaves the threads that wait on a call that threw blocked for good, and
  // --stale's readers throw there when an allocation fails; the C library's lets them go on.
  GTEST_SKIP() << "ThreadSanitizer's std::call_once does not survive a call that throws";
#endif
  const std::vector<Case> cases = {
      {{}, {}},
      {{"-w", "lang/german.txt"}, {}},
      {{"--all"}, {}},
      {{"--all", "--keep-going", std::string("--report=") + STATUS_PAGE}, {}},
      {{"--check", "--keep-going", "--lint", "lang/german.txt"}, {}},
      {{"--all", "--export-po=po"}, {}},
      {{"--pseudo=lang/pseudo.lng"}, {}},
      // The two that rewrite a translator's file in place.
      {{"--import-po=de.po", "lang/german.txt"}, {"--export-po=de.po", "lang/german.txt"}},
      {{"--to-latin1", "utf8.txt"}, {}},
      // Translations out of date, from git's history read through child processes.
      {{"--all", "--stale"}, {}, true}};
  for (const auto& [args, prepare, history] : cases) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    // Each run gets a copy of the same inputs: a history is made once.
    Workspace inputs;
    write_inputs(inputs, prepare);
    testing_support::IsolatedGit isolated(inputs.path().parent_path());
    if (history) commit_history(inputs);
    auto copy_of_inputs = [&](const Workspace& ws) {
      fs::copy(inputs.path(), ws.path(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };
    Workspace free_run;
    copy_of_inputs(free_run);
    const std::map<std::string, std::string> before = files_under(free_run.path());
    Outcome expected = run_failing(free_run.path(), args, -1);
    ASSERT_TRUE(expected.exited && expected.status == 0) << expected.err;
    const std::map<std::string, std::string> written = files_under(free_run.path());
    long failing = 0;
    for (;; ++failing) {
      SCOPED_TRACE("allocation " + std::to_string(failing));
      Workspace ws;
      copy_of_inputs(ws);
      Outcome r = run_failing(ws.path(), args, failing);
      ASSERT_TRUE(r.exited) << r.err;
      if (!r.failure_met) break;
      if (r.status == 0) {
        EXPECT_EQ(expected.err, r.err);
      } else {
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("out of memory\n")) << r.err;
      }
      // Every file is as it was or as a run without the failure writes it: an output whole or
      // not at all, a file rewritten in place old or new. The status page tells what happened,
      // a failure too, so it need only be whole.
      for (const auto& [path, bytes] : files_under(ws.path())) {
        SCOPED_TRACE(path);
        auto free = written.find(path);
        ASSERT_NE(free, written.end());
        auto old = before.find(path);
        if (path == STATUS_PAGE) {
          EXPECT_TRUE(bytes.ends_with("</html>\n"));
        } else {
          EXPECT_TRUE(free->second == bytes || (old != before.end() && old->second == bytes))
              << "neither as it was nor as a run without the failure wrote it";
        }
      }
      for (const auto& [path, bytes] : before) EXPECT_TRUE(fs::exists(ws.path() / path)) << path;
      ASSERT_LT(failing, 20000) << "a run that never ends its allocations";
    }
    EXPECT_LT(0, failing) << "no allocation was made to fail";
  }
}

}  // namespace
}  // namespace lexicomp
