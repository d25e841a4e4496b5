// The extended command line through the built binary: errors before anything happens, and the
// base options' places kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/extension_options.h"
#include "frontend/options.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;

// Checks the extended options where they meet the base ones. Rejected arguments must end the run
// before an output is written, while -v, -t and file names keep working next to the new options.
// The first test gives each bad command line a fresh workspace with valid sources, and the second
// reuses one workspace and clears the pack between runs.
TEST(ExtensionCli, ArgumentErrorsComeFirstAndTouchNothing) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--frob"}, "unknown option '--frob'\n"},
      {{"--frob", "-v"}, "unknown option '--frob'\n"},
      {{"--jobs=0", "--all"}, "--jobs needs a number from 1 to 1024, not '0'\n"},
      {{"--all", "lang/de.txt"}, "--all cannot be used with a file argument\n"},
      {{"--check", "lang/de.txt", "-w"},
       "invalid arguments\n-t and -w go before the file argument, -t first\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    Workspace ws;
    // Both sources are valid, so the run could have produced outputs; their absence below comes
    // from the arguments alone.
    ws.write("lang/english.txt", "STR_A:a\n");
    ws.write("lang/de.txt", "STR_A:b\n");
    ProcessResult r = ws.run(c.args);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_FALSE(ws.exists("lang/english.lng"));
    EXPECT_FALSE(ws.exists("lang/de.lng"));
    EXPECT_FALSE(ws.exists("table/strings.h"));
  }
}

TEST(ExtensionCli, BaseOptionsKeepTheirPrecedenceAndPlaces) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  ws.write("--odd.txt", "STR_A:b\n");

  // The version wins over --all although it comes second. An unknown option before -v, as in the
  // test above, is still an error.
  ProcessResult version = ws.run({"--all", "-v"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(std::string(VERSION_TEXT) + "\n", version.out);

  ProcessResult help_all = ws.run({"--help-all"});
  EXPECT_EQ(0, help_all.status);
  // Unlike VERSION_TEXT, help_all_text() already ends in its newline, so none is added.
  EXPECT_EQ(help_all_text(), help_all.out);
  EXPECT_EQ("", help_all.err);

  // A file whose name starts with "--" is named behind "--", or as ./--name.
  EXPECT_EQ("unknown option '--odd.txt'\n", ws.run({"--odd.txt"}).err);
  // The first element spells out its type so that the braced list has one to deduce; the others
  // convert to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--", "--odd.txt"},
                                               {"--check", "-t", "--", "--odd.txt"},
                                               {"./--odd.txt"}}) {
    SCOPED_TRACE(args.back());
    // A pack left by the previous round would satisfy the check below, or break it for --check.
    // Removing a file that does not exist is no error.
    fs::remove(ws.path() / "--odd.lng");
    ProcessResult r = ws.run(args);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // Only the row that starts with --check must leave no pack; the other two compile the file and
    // write it.
    EXPECT_EQ(args[0] != "--check", ws.exists("--odd.lng"));
  }
}

}  // namespace
}  // namespace lexicomp
