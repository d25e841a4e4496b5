// Outputs against a hostile or busy working directory: links planted where lexicomp writes, and
// parallel runs that write the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::Workspace;

const std::vector<std::string> NO_FILES;

// Files outside the working directory that planted links point at; none may ever change.
struct Victims {
  TempDir dir;
  fs::path plant(const Workspace& ws, const std::string& at) {
    std::string name = "victim" + std::to_string(count++);
    dir.write(name, "precious " + name);
    fs::create_symlink(dir.path() / name, ws.path() / at);
    return dir.path() / name;
  }
  void expect_untouched() const {
    for (int i = 0; i < count; ++i) {
      std::string name = "victim" + std::to_string(i);
      EXPECT_EQ("precious " + name, dir.read(name)) << name;
    }
  }
  int count = 0;
};

TEST(OutputSafety, PlantedLinksRedirectNoWrite) {
  const char* master = "STR_A:a\nSTR_B:{NUM} b\n";
  const char* german = "STR_A:x\n";
  // What clean runs write, to compare with.
  Workspace clean;
  clean.write("lang/english.txt", master);
  clean.write("lang/german.txt", german);
  ASSERT_EQ(0, clean.run().status);
  ASSERT_EQ(0, clean.run({"lang/german.txt"}).status);

  Workspace ws;
  ws.write("lang/english.txt", master);
  ws.write("lang/german.txt", german);
  Victims victims;
  // The fixed temporary names of earlier versions, tmp.xxx, and the outputs themselves.
  for (const char* at : {"lang/english.lng.tmp", "lang/german.lng.tmp", "tmp.xxx",
                         "lang/english.lng", "lang/german.lng", "table/strings.h"}) {
    victims.plant(ws, at);
  }
  ProcessResult m = ws.run();
  EXPECT_EQ(0, m.status);
  EXPECT_EQ("", m.err);
  ProcessResult t = ws.run({"lang/german.txt"});
  EXPECT_EQ(0, t.status);
  EXPECT_EQ("", t.err);

  victims.expect_untouched();
  for (const char* output : {"lang/english.lng", "lang/german.lng", "table/strings.h"}) {
    SCOPED_TRACE(output);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ws.path() / output)));
    EXPECT_EQ(clean.read(output), ws.read(output));
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(ws.path() / "tmp.xxx")));
}

TEST(OutputSafety, ADirectoryAtAnOldTemporaryNameDoesNotStopThePack) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  fs::create_directories(ws.path() / "lang/english.lng.tmp/x");
  ProcessResult r = ws.run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(fs::is_regular_file(ws.path() / "lang/english.lng"));
}

std::string numbered_lines(int count, const char* text) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "STR_" + std::to_string(i) + ":" + text + " " + std::to_string(i) + "\n";
  }
  return out;
}

// Both write lang/german.lng with other bytes (one marks the untranslated strings); with a shared
// temporary name the later run could truncate the file the earlier one was about to rename.
TEST(OutputSafety, ParallelRunsOfOnePackNeverMixTheirBytes) {
  Workspace ws;
  ws.write("lang/english.txt", numbered_lines(20000, "Master text {NUM} with some words"));
  std::string german;
  for (int i = 0; i < 20000; i += 2) german += "STR_" + std::to_string(i) + ":Deutsch {NUM}\n";
  ws.write("lang/german.txt", german);

  ASSERT_EQ(0, ws.run({"lang/german.txt"}).status);
  const std::string plain = ws.read("lang/german.lng");
  ASSERT_EQ(0, ws.run({"-t", "lang/german.txt"}).status);
  const std::string marked = ws.read("lang/german.lng");
  ASSERT_NE(plain, marked);

  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<ProcessResult> results = testing_support::run_lexicomp_together(
        ws.path(), {{"lang/german.txt"}, {"-t", "lang/german.txt"}});
    for (const ProcessResult& r : results) {
      EXPECT_EQ(0, r.status);
      EXPECT_EQ("", r.err);
    }
    std::string pack = ws.read("lang/german.lng");
    EXPECT_TRUE(pack == plain || pack == marked) << "a pack of " << pack.size() << " bytes";
    ASSERT_EQ(NO_FILES, testing_support::temporary_files(ws.path()));
  }
}

// Master runs at once share tmp.xxx by name: each still puts only its own complete header in
// place, and one that finds the name taken says so instead of renaming the other's file.
TEST(OutputSafety, ParallelMasterRunsLeaveOneWholeHeader) {
  Workspace ws;
  ws.write("lang/english.txt", numbered_lines(20000, "Master text"));
  ASSERT_EQ(0, ws.run().status);
  const std::string header = ws.read("table/strings.h");
  const std::string pack = ws.read("lang/english.lng");

  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Without a header to compare with, every run renames its own.
    fs::remove(ws.path() / "table/strings.h");
    std::vector<ProcessResult> results =
        testing_support::run_lexicomp_together(ws.path(), {{}, {}, {}});
    for (const ProcessResult& r : results) {
      if (r.status != 0) {
        EXPECT_EQ("lang/english.txt:20000: FATAL: can't write tmp.xxx\n", r.err);
      }
    }
    EXPECT_EQ(header, ws.read("table/strings.h"));
    EXPECT_EQ(pack, ws.read("lang/english.lng"));
    ASSERT_EQ(NO_FILES, testing_support::temporary_files(ws.path()));
  }
}

}  // namespace
}  // namespace lexicomp
