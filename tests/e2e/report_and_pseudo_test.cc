// --report and --pseudo as outputs: written like every other one, also under --check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::Workspace;

// Runs lexicomp in scratch directories and checks when the --report page and the --pseudo pack are
// written, and what is left on disk when a run fails. Outputs of repeated runs must match byte for
// byte, so nothing that varies from run to run may enter them.
const char* const MASTER =
    "##case nom\nSTR_A:Hello {NUM}\nSTR_A.nom:Hi {NUM}\nSTR_B:{NUM} {P item items}\n";

TEST(ReportFile, WrittenAlsoUnderCheckAndTheSameEachTime) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/de.txt", "STR_A:Hallo {NUM}\n");
  ProcessResult r = ws.run({"--all", "--check", "--report=out/../status.html"});
  // The directory "out" does not exist, so the path cannot be opened: fatal, nothing written.
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("out/../status.html:0: FATAL: can't open out/../status.html\n", r.err);

  r = ws.run({"--all", "--check", "--report=status.html"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  const std::string page = ws.read("status.html");
  // A backward search from position 0 can match only at the very start of the page.
  EXPECT_EQ(0u, page.rfind("<!DOCTYPE html>", 0));
  EXPECT_FALSE(ws.exists("lang/de.lng"));  // --check wrote only the page
  // The option takes its file after "=" or as the next argument.
  ASSERT_EQ(0, ws.run({"--all", "--check", "--report", "status.html"}).status);
  EXPECT_EQ(page, ws.read("status.html"));
  ASSERT_EQ(0, ws.run({"--all", "--report", "status.html"}).status);
  EXPECT_TRUE(ws.exists("lang/de.lng"));
}

TEST(ReportFile, AWriteFailureIsFatalAndKeepsTheOldPage) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/de.txt", "STR_A:Hallo {NUM}\n");
  ws.write("status.html", "old page");
  ProcessResult r = ws.run({"--check", "--report=status.html", "lang/de.txt"}, 2000);
  EXPECT_EQ(1, r.status);
  // The wording is "can't write" here but "can't open" for a missing directory, so the old page
  // must also survive a failure while writing.
  EXPECT_EQ("status.html:0: FATAL: can't write status.html\n", r.err);
  EXPECT_EQ("old page", ws.read("status.html"));
  EXPECT_EQ(std::vector<std::string>{}, testing_support::temporary_files(ws.path()));
}

TEST(PseudoFile, UnderCheckItIsTheOnlyOutput) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ProcessResult r = ws.run({"--check", "--pseudo=lang/pseudo.lng"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_FALSE(ws.exists("lang/english.lng"));
  EXPECT_FALSE(ws.exists("table/strings.h"));
  const std::string pseudo = ws.read("lang/pseudo.lng");

  ASSERT_EQ(0, ws.run({"--pseudo=lang/pseudo.lng"}).status);
  const std::string master = ws.read("lang/english.lng");
  EXPECT_EQ(pseudo, ws.read("lang/pseudo.lng"));
  // The same ident, version and group sizes as the master's pack, under its own names.
  EXPECT_EQ(master.substr(0, 8), pseudo.substr(0, 8));
  // The names start at offsets 8 and 72, so the comparison leaves out bytes 8 to 87 and resumes
  // with bytes 88 to 155.
  EXPECT_EQ(master.substr(88, 68), pseudo.substr(88, 68));
  // The explicit length keeps the closing zero byte; built from the literal alone, the string
  // would stop at 6 characters and could not equal the 7 bytes read.
  EXPECT_EQ(std::string("Pseudo\0", 7), pseudo.substr(8, 7));
  EXPECT_EQ(std::string("en_XA\0", 6), pseudo.substr(72, 6));
}

TEST(PseudoFile, AMasterWithErrorsGetsNone) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:{NOSUCH}\n");
  ProcessResult r = ws.run({"--pseudo=pseudo.lng"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/english.txt:1: Error: Undefined command 'NOSUCH'\n", r.err);
  EXPECT_FALSE(ws.exists("pseudo.lng"));
}

}  // namespace
}  // namespace lexicomp
