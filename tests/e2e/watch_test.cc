// --watch end to end: the runs it makes after edits of each kind, the separating line, what it
// leaves alone, and Ctrl-C at any moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/piped_lexicomp.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::PipedLexicomp;
using testing_support::ProcessResult;
using testing_support::Workspace;
using namespace std::chrono_literals;

const char* const MASTER = "STR_A :Apple\nSTR_B :Banana {NUM}\n";
// Each run of it warns once, so that every run shows on standard error.
const char* const GERMAN = "STR_A :Apfel\nSTR_X :Unsinn\n";

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool has_lines(const std::string& err, int count) { return count_of(err, "\n") >= count; }

// What one run without --watch prints on standard error, for the inputs as they are now.
std::string one_run(const Workspace& ws, const std::vector<std::string>& args) {
  ProcessResult result = ws.run(args);
  return result.err;
}

// Time of last change of a file, in nanoseconds.
long long changed_at(const fs::path& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return -1;
  return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}

// The separating line before a run.
std::string separator(const std::string& files) {
  return "--- " + files + " changed: run again ---\n";
}

TEST(Watch, EditsInPlaceAndByRenameEachRunAgainAfterOneSeparatingLine) {
  // Named as "./lang/de.txt", its directory is the master's under another name.
  const std::string file = "./lang/de.txt";
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ASSERT_EQ(ws.run().status, 0);
  ws.write("lang/de.txt", GERMAN);
  std::string expected = one_run(ws, {file});
  ASSERT_EQ(count_of(expected, "\n"), 1) << expected;
  PipedLexicomp watch(ws.path(), {"--watch", file});
  ASSERT_TRUE(watch.read_err_until([](const std::string& e) { return has_lines(e, 1); }, 10s));
  EXPECT_EQ(watch.err(), expected);

  // In place: the file is opened, cut and written.
  const std::string in_place = "STR_A :Apfel\nSTR_Y :Unsinn\nSTR_Z :Mehr\n";
  ws.write("lang/de.txt", in_place);
  expected += separator(file) + one_run(ws, {file});
  ASSERT_TRUE(
      watch.read_err_until([&](const std::string& e) { return e.size() >= expected.size(); }, 10s));
  EXPECT_EQ(watch.err(), expected);

  // As many editors save: a new file beside it, renamed over it.
  ws.write("lang/.de.txt.new", GERMAN);
  fs::rename(ws.path() / "lang/.de.txt.new", ws.path() / "lang/de.txt");
  expected += separator(file) + one_run(ws, {file});
  ASSERT_TRUE(
      watch.read_err_until([&](const std::string& e) { return e.size() >= expected.size(); }, 10s));
  EXPECT_EQ(watch.err(), expected);

  // The master changing is a change to the run's inputs too, however the file is named.
  ws.write("lang/english.txt", std::string(MASTER) + "STR_X :Nonsense\n");
  expected += separator("lang/english.txt") + one_run(ws, {file});
  ASSERT_TRUE(
      watch.read_err_until([&](const std::string& e) { return e.size() >= expected.size(); }, 10s));
  EXPECT_EQ(watch.err(), expected);
  watch.signal(SIGINT);
  EXPECT_EQ(watch.wait(10s), 0);
  EXPECT_EQ(watch.err(), expected);
  EXPECT_TRUE(testing_support::temporary_files(ws.path()).empty());
}

TEST(Watch, ANewFileUnderAllIsRunAndNothingChangedRewritesNothing) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/de.txt", GERMAN);
  PipedLexicomp watch(ws.path(), {"--watch", "--all"});
  ASSERT_TRUE(watch.read_err_until([](const std::string& e) { return has_lines(e, 1); }, 10s));
  ASSERT_TRUE(ws.exists("lang/de.lng"));
  const long long pack_time = changed_at(ws.path() / "lang/de.lng");
  const long long header_time = changed_at(ws.path() / "table/strings.h");

  // The same bytes written again, a file touched, files that are no input: no run.
  ws.write("lang/de.txt", GERMAN);
  ASSERT_EQ(utimensat(AT_FDCWD, (ws.path() / "lang/english.txt").c_str(), nullptr, 0), 0);
  ws.write("lang/notes.md", "x");
  ws.write("lang/.de.txt.swp", "x");
  std::this_thread::sleep_for(600ms);
  watch.read_err_until([](const std::string&) { return false; }, 100ms);
  EXPECT_EQ(count_of(watch.err(), "---"), 0) << watch.err();
  EXPECT_EQ(changed_at(ws.path() / "lang/de.lng"), pack_time);
  EXPECT_EQ(changed_at(ws.path() / "table/strings.h"), header_time);

  // A new translation in lang/ is one more input.
  std::string before = watch.err();
  ws.write("lang/fr.txt", "STR_A :Pomme\n");
  std::string expected = before + separator("lang/fr.txt") + one_run(ws, {"--all"});
  ASSERT_TRUE(
      watch.read_err_until([&](const std::string& e) { return e.size() >= expected.size(); }, 10s));
  EXPECT_EQ(watch.err(), expected);
  EXPECT_TRUE(ws.exists("lang/fr.lng"));
  // And one going away is a change as well.
  fs::remove(ws.path() / "lang/fr.txt");
  expected += separator("lang/fr.txt") + one_run(ws, {"--all"});
  ASSERT_TRUE(
      watch.read_err_until([&](const std::string& e) { return e.size() >= expected.size(); }, 10s));
  EXPECT_EQ(watch.err(), expected);
  watch.signal(SIGINT);
  EXPECT_EQ(watch.wait(10s), 0);
}

// A master large enough that a run takes a while, so that the signal comes inside one.
std::string large_master() {
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    text += "STR_" + std::to_string(i) + " :{BLACK}Text number {NUM} of the large master, " +
            std::to_string(i) + "\n";
  }
  return text;
}

TEST(Watch, CtrlCBetweenRunsAndDuringOneExitsZeroAndLeavesNoTemporaryFile) {
  Workspace ws;
  ws.write("lang/english.txt", large_master());
  ws.write("lang/de.txt", GERMAN);
  {
    PipedLexicomp watch(ws.path(), {"--watch", "--all"});
    ASSERT_TRUE(watch.read_err_until([](const std::string& e) { return has_lines(e, 1); }, 20s));
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(10s), 0);
    EXPECT_TRUE(testing_support::temporary_files(ws.path()).empty());
  }
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    PipedLexicomp watch(ws.path(), {"--watch", "--all"});
    ASSERT_TRUE(watch.read_err_until([](const std::string& e) { return has_lines(e, 1); }, 20s));
    // The separating line comes before the run: the signal lands while the outputs are made.
    ws.write("lang/english.txt",
             large_master() + "STR_LAST :Last " + std::to_string(signal) + "\n");
    ASSERT_TRUE(
        watch.read_err_until([](const std::string& e) { return count_of(e, "---") == 2; }, 20s));
    watch.signal(signal);
    EXPECT_EQ(watch.wait(20s), 0);
    EXPECT_TRUE(testing_support::temporary_files(ws.path()).empty());
    // The run it was in finished: its outputs are whole, as a run of their own writes them.
    const std::string pack = ws.read("lang/english.lng");
    const std::string header = ws.read("table/strings.h");
    ASSERT_EQ(ws.run({"--all"}).status, 0);
    EXPECT_EQ(ws.read("lang/english.lng"), pack);
    EXPECT_EQ(ws.read("table/strings.h"), header);
  }
}

}  // namespace
}  // namespace lexicomp
