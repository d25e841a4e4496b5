// Whole runs of the built binary in a temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/options.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::Workspace;

// Runs the built binary and compares its exit status, stdout and stderr with exact text. Each test
// makes its own Workspace, writes the language files the run should find, calls ws.run with an
// argument list and checks the ProcessResult. Master runs pass no file name, translation runs name
// one, and the master is read first in both. Because whole strings are compared, a missing, extra
// or reordered diagnostic fails a test too.
TEST(Cli, VersionAndHelpGoToStdout) {
  const std::string version = std::string(VERSION_TEXT) + "\n";
  const std::string help = std::string(HELP_TEXT) + "\n";
  const struct {
    std::vector<std::string> args;
    // A reference into the strings above, so version and help have to outlive the table.
    const std::string& out;
  } cases[] = {
      {{"-v"}, version}, {{"--version", "x", "y"}, version},
      {{"-h"}, help},    {{"--help", "a", "b"}, help},
      {{"-?"}, help},    {{"-t", "-w", "-h"}, help},
  };
  Workspace ws;  // no language file needed: nothing is read
  for (const auto& c : cases) {
    // Rows are told apart by their first argument, so a row needs at least one; the last row shows
    // up as "-t".
    SCOPED_TRACE(c.args[0]);
    ProcessResult r = ws.run(c.args);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
  }
  // The rows above compare the output with HELP_TEXT itself and would follow a change to it. This
  // literal pins the wording, so a changed help text has to be changed here as well.
  EXPECT_EQ(
      "lexicomp - $Revision: 4340 $\n"
      " -v | --version    print version information and exit\n"
      " -h | -? | --help  print this help message and exit\n"
      " -t | --todo       replace any untranslated strings with '<TODO>'\n"
      " -w | --warning    print a warning for any untranslated strings\n"
      " Run without parameters lexicomp will search for lang/english.txt and\n"
      " parse it. Passing an argument, lexicomp will translate that language\n"
      " file with lang/english.txt as a reference.\n",
      help);
}

// A failure must not look like success: unlike the historical status 0, this exits 1.
TEST(Cli, InvalidArgumentsIsAPlainLineAndFails) {
  Workspace ws;
  // Three ways to be wrong: two file names, -w before -t, and something after the file name. The
  // last also shows that -h is not honoured once a file has been named.
  const std::vector<std::string> cases[] = {{"a", "b"}, {"-w", "-t", "f"}, {"f", "-h"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = ws.run(args);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("invalid arguments\n", r.err);
    EXPECT_EQ("", r.out);
  }
}

TEST(Cli, MasterRunWithoutMasterFileIsFatal) {
  Workspace ws;
  ProcessResult r = ws.run();
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/english.txt:0: FATAL: Cannot open file\n", r.err);
}

TEST(Cli, MasterRunReportsEveryErrorThenFails) {
  Workspace ws;
  ws.write("lang/english.txt",
           "##case nom\n"
           "STR_A:a\n"
           "STR_A:b\n"
           "STR_B.nom:x\n"
           "no colon\n"
           "STR_C:c\n");
  ProcessResult r = ws.run({"-t"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/english.txt:3: Error: String name 'STR_A' is used multiple times\n"
      "lang/english.txt:4: Error: Base string name 'STR_B' doesn't exist yet. Define it before "
      "defining a case.\n"
      "lang/english.txt:5: Error: Line has no ':' delimiter\n",
      r.err);
}

TEST(Cli, FatalPragmaStopsTheRunAtItsLine) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\nbad\n##plural 9\nalso bad\n");
  ProcessResult r = ws.run();
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/english.txt:2: Error: Line has no ':' delimiter\n"
      "lang/english.txt:3: FATAL: Invalid pluralform 9\n",
      r.err);
}

TEST(Cli, CleanMasterRunSucceedsQuietly) {
  Workspace ws;
  ws.write("lang/english.txt", "##name English\n##case nom\nSTR_A:Hi\nSTR_A.nom:Hi\n");
  for (const char* option : {"", "-t", "-w"}) {
    SCOPED_TRACE(option);
    // The empty entry stands for a run without arguments; passing it on would hand the program an
    // empty file name instead. The later runs also meet the outputs of the first and must stay
    // just as quiet.
    ProcessResult r = *option ? ws.run({option}) : ws.run();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("", r.out);
  }
}

TEST(Cli, TranslationIsReadEvenAfterMasterErrors) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\nSTR_A:b\n");
  // The broken line makes the translation leave a trace: its message after the master's shows that
  // the file was still read.
  ws.write("lang/german.txt", "##name Deutsch\nkaputt\n");
  ProcessResult r = ws.run({"lang/german.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/english.txt:2: Error: String name 'STR_A' is used multiple times\n"
      "lang/german.txt:2: Error: Line has no ':' delimiter\n",
      r.err);
}

TEST(Cli, MissingTranslationFileIsFatalAtLineZero) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  // "-v" behind "-t" is no option but the translation file's name.
  ProcessResult r = ws.run({"-t", "-v"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("-v:0: FATAL: Cannot open file\n", r.err);
  // Empty stdout shows that "-v" was not also taken as the version option.
  EXPECT_EQ("", r.out);
}

TEST(Cli, ShippedExampleMasterRunSucceeds) {
  Workspace ws;
  std::filesystem::copy(
      LEXICOMP_EXAMPLES, ws.path(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  ProcessResult r = ws.run();
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.status);
  // An enumerator without "= value" continues the numbering of the one before it, so this match
  // also shows that the string does not begin a new block.
  EXPECT_NE(std::string::npos, ws.read("table/strings.h").find("\tSTR_NEWS_FIRST_TRAIN,\n"));
  EXPECT_EQ("LANG", ws.read("lang/english.lng").substr(0, 4));
}

}  // namespace
}  // namespace lexicomp
