// --output-dir and --skip-below: what a game's build needs of the outputs' place and of
// unfinished languages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;

// Checks where outputs land with --output-dir and what becomes of languages that --skip-below
// leaves out. The master has four strings, so each translated one counts for 25%, and the
// translations below reach 100, 50 and 25%. The first test compares a redirected run with an
// ordinary run of the same sources. The later ones run several times in one workspace, so the
// files left by one run are the starting point of the next.
const char* const MASTER = "STR_A:a\nSTR_B:{NUM} b\nSTR_C:c\nSTR_D:d\n";
const char* const FULL = "STR_A:A\nSTR_B:{NUM} B\nSTR_C:C\nSTR_D:D\n";
// Two of four strings, exactly 50%: the value that shows whether a limit of 50 includes its own
// boundary.
const char* const HALF = "STR_A:A\nSTR_B:{NUM} B\n";
const char* const QUARTER = "STR_A:A\n";

// Every file under the working directory but those under `skip`, with its bytes.
std::string sources(const Workspace& ws, const std::string& skip) {
  std::string out;
  for (const auto& entry : fs::recursive_directory_iterator(ws.path())) {
    std::string name = fs::relative(entry.path(), ws.path()).string();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // It compares text and not path parts: with "build" a name such as "builder" would be left out
    // too.
    if (name.rfind(skip, 0) == 0) continue;
    out += name + (entry.is_regular_file() ? "=" + ws.read(name) : "/") + "\n";
  }
  return out;
}

TEST(OutputDir, TheSameOutputsUnderAnotherDirectory) {
  const std::vector<std::vector<std::string>> runs = {{}, {"-t", "lang/de.txt"}, {"--all"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args.empty() ? "master run" : args.back());
    Workspace base;
    base.write("lang/english.txt", MASTER);
    base.write("lang/de.txt", HALF);
    // The ordinary run supplies the expected status, messages and files, so none of them is
    // spelled out here.
    ProcessResult expected = base.run(args);

    Workspace ws;
    ws.write("lang/english.txt", MASTER);
    ws.write("lang/de.txt", HALF);
    // Leaves out "build", the only place where the redirected run may add something.
    const std::string before = sources(ws, "build");
    std::vector<std::string> with_dir = args;
    // Goes to the front, so that it stands before the file argument in the row that has one.
    with_dir.insert(with_dir.begin(), "--output-dir=build/deep/out");
    // build/deep/out does not exist yet; the run has to create it together with the directories
    // inside.
    ProcessResult r = ws.run(with_dir);
    EXPECT_EQ(expected.status, r.status);
    EXPECT_EQ(expected.err, r.err);
    EXPECT_EQ(before, sources(ws, "build"));  // inputs read, nothing written beside them
    for (const char* output : {"lang/english.lng", "table/strings.h", "lang/de.lng"}) {
      SCOPED_TRACE(output);
      // Absence has to match too: the plain master run makes no lang/de.lng, so the redirected one
      // must not either.
      EXPECT_EQ(base.exists(output), ws.exists(std::string("build/deep/out/") + output));
      if (base.exists(output)) {
        EXPECT_EQ(base.read(output), ws.read(std::string("build/deep/out/") + output));
      }
    }
    EXPECT_FALSE(ws.exists("build/deep/out/tmp.xxx"));
    EXPECT_EQ(std::vector<std::string>{}, testing_support::temporary_files(ws.path()));
  }
}

TEST(OutputDir, AnUnchangedHeaderThereKeepsItsTime) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  // The trailing slash here, and the separate argument in the second run, must both lead to the
  // same directory.
  ASSERT_EQ(0, ws.run({"--output-dir=out/"}).status);
  const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(ws.path() / "out/table/strings.h", old_time);
  // Only a text changes, not a name, an id or a command, so the header, with the version it holds,
  // comes out the same while the pack does not.
  ws.write("lang/english.txt", "STR_A:another text\nSTR_B:{NUM} b\nSTR_C:c\nSTR_D:d\n");
  ASSERT_EQ(0, ws.run({"--output-dir", "out"}).status);
  EXPECT_EQ(old_time, fs::last_write_time(ws.path() / "out/table/strings.h"));
  // Proves that the second run really compiled; otherwise the unchanged time would say nothing.
  EXPECT_NE(std::string::npos, ws.read("out/lang/english.lng").find("another text"));
}

TEST(SkipBelow, LeavesOutUnfinishedLanguagesWithoutFailing) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/full.txt", FULL);
  ws.write("lang/half.txt", HALF);
  ws.write("lang/quarter.txt", QUARTER);
  // A pack next to its source, planted to see whether skipping the language leaves it alone.
  ws.write("lang/quarter.lng", "old pack beside the sources");
  ProcessResult r = ws.run({"--all", "--skip-below=50", "--stats"});
  // A skipped language is only a warning and does not make the run fail.
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "lang/quarter.txt:0: Warning: 25.0% translated, below 50.0%: not compiled; its old pack "
      "lang/quarter.lng stays\n",
      r.err);
  // One of four is 25.0%, and the three strings that are not in the file count as missing, not as
  // rejected.
  EXPECT_NE(std::string::npos, r.out.find("lang/quarter.txt: 1 of 4 strings translated (25.0%), "
                                          "3 untranslated (0 rejected, 3 missing), 0 unknown "
                                          "[skipped]\n"));
  EXPECT_TRUE(ws.exists("lang/half.lng"));  // 50% is not below 50
  EXPECT_EQ("old pack beside the sources", ws.read("lang/quarter.lng"));

  // In a build's output directory a stale pack would still be shipped, so it goes.
  ws.write("out/lang/quarter.lng", "stale");
  r = ws.run({"--all", "--skip-below=50", "--output-dir=out"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "lang/quarter.txt:0: Warning: 25.0% translated, below 50.0%: not compiled; its old pack "
      "out/lang/quarter.lng was removed\n",
      r.err);
  // Only the pack of the skipped language goes; half.lng is written to the same directory in the
  // same run.
  EXPECT_FALSE(ws.exists("out/lang/quarter.lng"));
  EXPECT_TRUE(ws.exists("out/lang/half.lng"));
  // A second build finds nothing to remove and says only that it skipped.
  r = ws.run({"--all", "--skip-below=50", "--output-dir=out"});
  EXPECT_EQ("lang/quarter.txt:0: Warning: 25.0% translated, below 50.0%: not compiled\n", r.err);

  // --skip-below decides first; --min-complete judges what is compiled.
  r = ws.run({"--all", "--skip-below=50", "--min-complete=75", "--check"});
  EXPECT_EQ(1, r.status);
  // Half, at 50%, passes the first limit and fails the second, which causes the exit status 1.
  // Quarter is already out, so it gets its warning but no second message about the 75%. Without
  // --output-dir its old pack is again reported as staying.
  EXPECT_EQ(
      "lang/half.txt:0: Error: 50.0% translated, below the required 75.0%\n"
      "lang/quarter.txt:0: Warning: 25.0% translated, below 50.0%: not compiled; its old pack "
      "lang/quarter.lng stays\n",
      r.err);
}

}  // namespace
}  // namespace lexicomp
