// What a whole run reports for CI: result records, the completeness and warning gates, and
// diagnostics in machine-readable forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::Workspace;

// Runs lexicomp on small language files and compares exit status, records on stdout and
// diagnostics on stderr, mostly as whole texts. JSON output goes through a Python script, so that
// a separate parser judges it and the expected text does not depend on its layout. MASTER and
// GERMAN are shared by the Stats tests and the completeness gate: a line added to or moved in
// either shifts the counts, percentages and line numbers expected there. The other tests write
// their own inputs.
const char* const MASTER =
    "STR_A:a\nSTR_B:{NUM} b\nSTR_C:c\nSTR_D:d\nSTR_E:e\nSTR_F:f\nSTR_G:g\n##case "
    "nom\nSTR_G.nom:g\n";

// Six of the master's seven strings have a line: four translated (one a "::" copy), one
// rejected twice, one given only a case; STR_F has none; two names the master lacks.
const char* const GERMAN =
    "STR_A:A\nSTR_B:{CURRENCY} falsch\nSTR_B:{STRING} auch falsch\nSTR_C::\nSTR_D:D\n"
    "STR_E:E\nSTR_G.nom:G\nSTR_X:x\nSTR_Y:y\n";

// Run python3 on `program` with the JSON document in a file as its argument; its stdout.
std::string python_on_json(const std::string& program, const std::string& json) {
  TempDir dir;
  dir.write("doc.json", json);
  dir.write("check.py", program);
  std::string command =
      "python3 " + (dir.path() / "check.py").string() + " " + (dir.path() / "doc.json").string();
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  // The exit status is known only once the pipe is closed, after all output has been read. A
  // failed assert or a JSON parse error in the script makes it nonzero.
  int status = pclose(pipe);
  // The prefix makes a failed script's result differ from the expected text, so callers need no
  // check of their own; what it printed before failing still shows in the test's message.
  return status == 0 ? out : "python3 failed: " + out;
}

TEST(Stats, TextRecordsWithTheirStates) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/german.txt", GERMAN);
  ws.write("lang/broken.txt", "STR_A:x\nSTR_B:{FOO\n");
  ws.write("lang/fatal.txt", "STR_A:x\n##plural 99\n");
  ProcessResult r = ws.run({"--all", "--stats", "--jobs=2"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/english.txt: 7 strings, 1 case variant, version 0x27D792E9\n"
      "lang/broken.txt: 1 of 7 strings translated (14.2%), 6 untranslated (1 rejected, 5 "
      "missing), 0 unknown [failed]\n"
      "lang/fatal.txt: 1 of 7 strings translated (14.2%), 6 untranslated (0 rejected, 6 "
      "missing), 0 unknown [fatal]\n"
      "lang/german.txt: 4 of 7 strings translated (57.1%), 3 untranslated (1 rejected, 2 "
      "missing), 2 unknown\n",
      r.out);

  // A single run has its records too; a check says so.
  r = ws.run({"--stats", "--check"});
  EXPECT_EQ("lang/english.txt: 7 strings, 1 case variant, version 0x27D792E9 [check]\n", r.out);
  r = ws.run({"--stats=text", "lang/german.txt"});
  EXPECT_EQ(
      "lang/english.txt: 7 strings, 1 case variant, version 0x27D792E9 [check]\n"
      "lang/german.txt: 4 of 7 strings translated (57.1%), 3 untranslated (1 rejected, 2 "
      "missing), 2 unknown\n",
      r.out);
}

TEST(Stats, JsonIsOneDocumentWhoseCountsAddUp) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/german.txt", GERMAN);
  ws.write("lang/fatal.txt", "STR_A:x\n##plural 99\n");
  ws.write("lang/empty.txt", "");
  ProcessResult r = ws.run({"--all", "--stats=json", "-w"});
  EXPECT_EQ(1, r.status);
  // The script asserts the sums for each translation, then prints the fields for the comparison
  // below. repr shows the percentage as a bare number; had it been a JSON string, quotes would
  // appear.
  const std::string program = R"(
import json, sys
doc = json.load(open(sys.argv[1]))
m = doc["master"]
print(m["file"], m["pack"], m["strings"], m["case_variants"], m["version"], m["warnings"],
      m["errors"], m["state"])
for t in doc["translations"]:
    assert t["translated"] + t["rejected"] + t["missing"] == t["strings"], t
    assert t["untranslated"] == t["rejected"] + t["missing"], t
    print(t["file"], t["pack"], t["strings"], t["translated"], t["rejected"], t["missing"],
          t["unknown"], repr(t["percent"]), t["warnings"], t["errors"], t["state"])
)";
  // The 7 warnings of german.txt fit two rejected lines, two unknown names and three untranslated
  // strings. The empty file gets one for each of its 7 missing strings and still has its pack
  // written. The fatal file shows 0 warnings and 0 errors, so only its state tells that it failed.
  EXPECT_EQ(
      "lang/english.txt lang/english.lng 7 1 0x27D792E9 0 0 written\n"
      "lang/empty.txt lang/empty.lng 7 0 0 7 0 0.0 7 0 written\n"
      "lang/fatal.txt lang/fatal.lng 7 1 0 6 0 14.2 0 0 fatal\n"
      "lang/german.txt lang/german.lng 7 4 1 2 2 57.1 7 0 written\n",
      python_on_json(program, r.out));

  // A master that ends fatally leaves its record alone.
  ws.write("lang/english.txt", "##plural 99\n");
  r = ws.run({"--all", "--stats=json"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("fatal 0\n", python_on_json(R"(
import json, sys
doc = json.load(open(sys.argv[1]))
print(doc["master"]["state"], len(doc["translations"]))
)",
                                        r.out));
}

TEST(Gates, MinCompleteFailsATranslationBelowIt) {
  const struct {
    const char* threshold;
    int status;
    const char* err;
  } cases[] = {
      // 4 of 7 is 57.14...%: below 57.15 and 58, not below 57.14 or 57.
      {"57", 0, ""},
      {"57.14", 0, ""},
      {"57.15", 1, "lang/german.txt:0: Error: 57.1% translated, below the required 57.15%\n"},
      {"100", 1, "lang/german.txt:0: Error: 57.1% translated, below the required 100.0%\n"},
      {"0", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    // Each threshold needs a fresh directory, because a passing run replaces the "old pack" that
    // the last check looks for.
    Workspace ws;
    ws.write("lang/english.txt", MASTER);
    ws.write("lang/german.txt", GERMAN);
    ws.write("lang/german.lng", "old pack");
    ProcessResult r = ws.run({"--min-complete", c.threshold, "lang/german.txt"});
    EXPECT_EQ(c.status, r.status);
    // The rejected lines warn first; the gate comes after the file is read.
    std::string own = r.err.substr(r.err.find("lang/german.txt:9: Warning: "));
    // GERMAN's last line is its ninth, so after that warning only the gate's message can follow,
    // or nothing when the gate passes. The gate compares the exact share, not the printed one:
    // 57.14 passes although the message would show 57.1%.
    EXPECT_EQ(c.err, own.substr(own.find('\n') + 1));
    // This checks both directions: a failed gate keeps the old pack, and a passed one replaces it.
    EXPECT_EQ(c.status != 0, ws.read("lang/german.lng") == "old pack");
  }
}

TEST(Gates, FailOnWarningTurnsAWarningIntoAFailedRun) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:{NUM} a\n");
  ws.write("lang/german.txt", "STR_A:{STRING} kaputt\n");
  ProcessResult base = ws.run({"lang/german.txt"});
  EXPECT_EQ(0, base.status);  // the English text is shipped, and CI stays green
  // Overwrites the pack of the base run, so that the check below can tell whether the gated run
  // wrote one.
  ws.write("lang/german.lng", "old pack");
  ProcessResult gated = ws.run({"--fail-on=warning", "lang/german.txt"});
  EXPECT_EQ(1, gated.status);
  // The gate changes only the exit status and adds no message of its own, unlike --min-complete.
  EXPECT_EQ(base.err, gated.err);
  EXPECT_NE("old pack", ws.read("lang/german.lng"));  // written as without it
  EXPECT_EQ(0, ws.run({"--fail-on=error", "lang/german.txt"}).status);
  EXPECT_EQ(0, ws.run({"--fail-on=warning"}).status);  // the master alone warns about nothing
}

// Names and texts with quotes, backslashes, control bytes and bytes that are not UTF-8 reach
// the messages; each line must still be one valid JSON object.
TEST(Diagnostics, JsonLinesAreAlwaysValid) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:{NUM} a\n");
  ws.write("lang/german.txt",
           "STR_\"Q\\uote\":x\n"
           "STR_\x01\x1f\x7f:x\n"
           "STR_\xe9\xff\xc3:x\n"
           "STR_A:{STRING} \"\\\n"
           "no colon\n");
  ProcessResult r = ws.run({"--diagnostics=json", "--path-prefix=game/", "lang/german.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "game/lang/german.txt 1 warning 'String name \\'STR_\"Q\\\\uote\"\\' does not exist in "
      "master file'\n"
      // Texts are read in the game's set: codes as visible escapes, Latin-1 as its characters.
      "game/lang/german.txt 2 warning \"String name 'STR_\\\\x01\\\\x1F\\\\x7F' does not exist in "
      "master file\"\n"
      "game/lang/german.txt 3 warning \"String name 'STR_\\xe9\\xff\\xc3' does not exist in master "
      "file\"\n"
      "game/lang/german.txt 4 warning \"STR_A: Param idx #0 'STRING' doesn't match with template "
      "command 'NUM'\"\n"
      "game/lang/german.txt 5 error \"Line has no ':' delimiter\"\n",
      python_on_json(R"(
import json, sys
for line in open(sys.argv[1], encoding="utf-8", errors="strict"):
    d = json.loads(line)
    assert list(d) == ["file", "line", "level", "message"], d
    print(d["file"], d["line"], d["level"], ascii(d["message"]))
)",
                     r.err));

  ws.write("lang/english.txt", "##plural 99\n");
  r = ws.run({"--diagnostics=json"});
  EXPECT_EQ(
      "{\"file\": \"lang/english.txt\", \"line\": 1, \"level\": \"fatal\", \"message\": "
      "\"Invalid pluralform 99\"}\n",
      r.err);
}

TEST(Diagnostics, GithubAnnotationsThenOneNoticePerFile) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:{NUM} a\nSTR_B:b\n");
  ws.write("lang/de,1:x.txt", "STR_A:{STRING} 100% kaputt\nSTR_Q:x\n");
  ProcessResult r = ws.run({"--diagnostics=github", "--path-prefix=game/", "lang/de,1:x.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "::warning file=game/lang/de%2C1%3Ax.txt,line=1::STR_A: Param idx #0 'STRING' doesn't "
      "match with template command 'NUM'\n"
      "::warning file=game/lang/de%2C1%3Ax.txt,line=2::String name 'STR_Q' does not exist in "
      "master file\n"
      "::notice file=game/lang/english.txt::0 warnings, 0 errors: lang/english.txt: 2 strings, 0 "
      "case variants, version 0xF7922F01 [check]\n"
      "::notice file=game/lang/de%2C1%3Ax.txt::2 warnings, 0 errors: lang/de,1:x.txt: 0 of 2 "
      "strings translated (0.0%25), 2 untranslated (1 rejected, 1 missing), 1 unknown\n",
      r.err);

  // Line 0 is left out, and a fatal problem is an error.
  r = ws.run({"--diagnostics=github", "lang/none.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("::error file=lang/none.txt::Cannot open file\n",
            r.err.substr(0, r.err.find('\n') + 1));

  // A count of one is in the singular.
  ws.write("lang/de.txt", "STR_Q:x\n");
  r = ws.run({"--diagnostics=github", "lang/de.txt"});
  EXPECT_NE(std::string::npos, r.err.find("::notice file=lang/de.txt::1 warning, 0 errors: "));
}

// The base run says nothing about what --lint finds; --lint warns at the file and line.
TEST(Lint, WarnsOnlyWhenAskedAndCountsForFailOn) {
  Workspace ws;
  ws.write("lang/english.txt",
           "\xef\xbb\xbfSTR_A:Gr\xc3\xb6\xc3\x9f"
           "e\nint:x\nSTR_B:a\tb\n");
  ProcessResult base = ws.run({"--check"});
  EXPECT_EQ(0, base.status);
  EXPECT_EQ("", base.err);
  ProcessResult r = ws.run({"--check", "--lint"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "lang/english.txt:1: Warning: file starts with a UTF-8 byte-order mark, which becomes part "
      "of its first line; remove it\n"
      "lang/english.txt:1: Warning: '\xef\xbb\xbfSTR_A' is not a C identifier, so table/strings.h "
      "cannot compile\n"
      "lang/english.txt:2: Warning: 'int' is a C or C++ keyword, so table/strings.h cannot "
      "compile\n"
      "lang/english.txt:3: Warning: STR_B: byte 0x09 at offset 1 is a control code in the game, "
      "not a character (a tab, which the game reads as a font change)\n"
      "lang/english.txt:1: Warning: file is UTF-8: 1 text holds multi-byte sequences, which the "
      "game shows as two or more Latin-1 characters each; convert it with lexicomp "
      "--to-latin1 lang/english.txt\n",
      r.err);
  EXPECT_EQ(1, ws.run({"--check", "--lint", "--fail-on=warning"}).status);
}

}  // namespace
}  // namespace lexicomp
