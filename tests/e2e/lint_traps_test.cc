// The traps that --lint names in a translator's file: a definition made a comment by a leading
// blank, and a misspelt name. The base run stays as it is; each case's whole stderr is pinned.
#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::Workspace;

// Runs lexicomp twice on the same small translation, first plain and then with --lint, and
// compares each run's whole stderr, its status and the pack it writes. MASTER is the master file
// of the table-driven test; unknown(), near() and ignored() build the expected lines from a line
// number and a name, so its cases stay short. The second test gives a master file of its own and
// runs it under --check.
const char* const MASTER =
    "##case title\n"
    "STR_A:a\n"
    "STR_B:b\n"
    "STR_AB:ab\n"
    "STR_MENU_SETTINGS:Settings\n"
    "STR_MENU_QUIT:Quit\n"
    "STR_CARGO_COAL:coal\n"
    "STR_CARGO_COAL.title:Coal\n";

std::string unknown(int line, const char* name) {
  return "lang/german.txt:" + std::to_string(line) + ": Warning: String name '" + name +
         "' does not exist in master file\n";
}
std::string near(int line, const char* name, const char* master_name) {
  return "lang/german.txt:" + std::to_string(line) + ": Warning: unknown string name '" + name +
         "': did you mean " + master_name + "?\n";
}
// The name keeps its case but loses the blanks around it: '  STR_CARGO_COAL.title  :' is reported
// as 'STR_CARGO_COAL.title'.
std::string ignored(int line, const char* name) {
  return "lang/german.txt:" + std::to_string(line) +
         ": Warning: line starts with a blank, so it is a comment: '" + name +
         "' is not defined here\n";
}

// The line number is fixed at 2, so a case that uses this must put the rejected STR_MENU_SETTINGS
// line second.
const std::string REJECTED =
    "lang/german.txt:2: Warning: STR_MENU_SETTINGS: Param idx #0 'NUM' doesn't match with "
    "template command '<empty>'\n";

// A hint goes to the nearest master name, and to the earlier one on a tie: STR_C is one edit from
// both STR_A and STR_B and gets STR_A. STR_MENU_SETT is three edits from STR_MENU_QUIT and four
// from STR_MENU_SETTINGS, which is too far. A leading tab, unlike a space, makes no comment: it
// becomes part of the name.
TEST(LintTraps, EachTrapOnceAndTheBaseRunUnchanged) {
  const struct {
    const char* what;
    const char* translation;
    std::string base;  // stderr without --lint
    // Not simply base with lines added at the end: ignored() lines come in file order among the
    // other warnings, while near() lines follow once the file is read.
    std::string lint;  // stderr with it
  } cases[] = {
      {"a master name after blanks", "STR_B:B\n  STR_A:Apfel\n", "", ignored(2, "STR_A")},
      {"spaces and tabs, a case, blanks before ':'", "STR_A:A\n \t STR_CARGO_COAL.title \t:Kohle\n",
       "", ignored(2, "STR_CARGO_COAL.title")},
      {"an indented comment of prose", "  Note: keep it short\n  STR_A is next\nSTR_A:A\n", "", ""},
      {"an indented name the master lacks", "  STR_OLD:alt\n", "", ""},
      {"an indented line without a name", "  :x\n   \t:y\n", "", ""},
      {"a misspelt name", "STR_MENU_SETTNGS:Einstellungen\n", unknown(1, "STR_MENU_SETTNGS"),
       unknown(1, "STR_MENU_SETTNGS") + near(1, "STR_MENU_SETTNGS", "STR_MENU_SETTINGS")},
      {"neighbours swapped, in a case line", "STR_MNEU_QUIT.title:Ende\n",
       unknown(1, "STR_MNEU_QUIT"),
       unknown(1, "STR_MNEU_QUIT") + near(1, "STR_MNEU_QUIT", "STR_MENU_QUIT")},
      {"a typo of a name the file translates further down",
       "STR_MENU_QIUT:Ende\nSTR_MENU_QUIT:Beenden\n", unknown(1, "STR_MENU_QIUT"),
       unknown(1, "STR_MENU_QIUT")},
      {"a typo of a name whose line was rejected", "STR_MENU_SETTINSG:x\nSTR_MENU_SETTINGS:{NUM}\n",
       unknown(1, "STR_MENU_SETTINSG") + REJECTED, unknown(1, "STR_MENU_SETTINSG") + REJECTED},
      {"equally near: the first in the master", "STR_C:c\n", unknown(1, "STR_C"),
       unknown(1, "STR_C") + near(1, "STR_C", "STR_A")},
      {"the nearest before the first", "STR_ABX:x\n", unknown(1, "STR_ABX"),
       unknown(1, "STR_ABX") + near(1, "STR_ABX", "STR_AB")},
      {"three edits away", "STR_MENU_SETT:x\n", unknown(1, "STR_MENU_SETT"),
       unknown(1, "STR_MENU_SETT")},
      {"a tab before the name", "\tSTR_A:x\n", unknown(1, "\tSTR_A"),
       unknown(1, "\tSTR_A") + near(1, "\tSTR_A", "STR_A")},
      {"hints after the file, in line order, at their lines",
       "STR_BB:x\n  STR_A:y\nSTR_MENU_QUTI:z\n", unknown(1, "STR_BB") + unknown(3, "STR_MENU_QUTI"),
       unknown(1, "STR_BB") + ignored(2, "STR_A") + unknown(3, "STR_MENU_QUTI") +
           near(1, "STR_BB", "STR_B") + near(3, "STR_MENU_QUTI", "STR_MENU_QUIT")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write("lang/english.txt", MASTER);
    ws.write("lang/german.txt", c.translation);
    ProcessResult base = ws.run({"lang/german.txt"});
    EXPECT_EQ(0, base.status);
    EXPECT_EQ(c.base, base.err);
    // Read before the second run, which writes the same path.
    std::string pack = ws.read("lang/german.lng");
    ProcessResult lint = ws.run({"--lint", "lang/german.txt"});
    EXPECT_EQ(0, lint.status);
    EXPECT_EQ(c.lint, lint.err);
    EXPECT_EQ(pack, ws.read("lang/german.lng"));
  }
}

// In the master a blank-led line warns when its name has a master name's shape; prose, and the
// words of a comment that happen to end in ':', do not.
TEST(LintTraps, BlankLedLinesOfTheMaster) {
  Workspace ws;
  ws.write("lang/english.txt",
           "STR_A:a\n  STR_LOST:lost\n  Note: not a string\n  e.g.: this\n  TODO: that\n"
           "  STR_B.title:b\n  STR_1x:y\n");
  ProcessResult base = ws.run({"--check"});
  EXPECT_EQ(0, base.status);
  EXPECT_EQ("", base.err);
  ProcessResult lint = ws.run({"--check", "--lint"});
  EXPECT_EQ(0, lint.status);
  EXPECT_EQ(
      "lang/english.txt:2: Warning: line starts with a blank, so it is a comment: 'STR_LOST' is "
      "not defined here\n"
      "lang/english.txt:6: Warning: line starts with a blank, so it is a comment: 'STR_B.title' "
      "is not defined here\n",
      lint.err);
}

}  // namespace
}  // namespace lexicomp
