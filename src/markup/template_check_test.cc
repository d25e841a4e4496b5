/*
 * Checks pairs of master and translated texts for the verdict and the exact messages, in order. A
 * Check fixes the file, line and string name that messages carry, and warnings() builds the
 * expected log with the same ones, so the two must change together. The last test drives the entry
 * point for parsed texts instead, offering one kept master parse to several lines.
 */
#include "markup/template_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "markup/scanner.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// Rows are compared by address, so the tests take them from the same lookup as the code under
// test.
const CommandDef* row(const char* name) { return lookup_command(name, std::strlen(name)); }

TEST(ComparableCommand, NumberedStringsAsStringSkipAsNothing) {
  const CommandDef* string_row = row("STRING");
  ASSERT_NE(nullptr, string_row);
  const struct {
    const CommandDef* in;
    const CommandDef* out;
  } cases[] = {
      {nullptr, nullptr},           {row("STRING"), string_row},      {row("STRING1"), string_row},
      {row("STRING2"), string_row}, {row("STRING5"), string_row},     {row("SKIP"), nullptr},
      {row("NUM"), row("NUM")},     {row("STATION"), row("STATION")}, {row("BLUE"), row("BLUE")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in != nullptr ? c.in->name : "nullptr");
    EXPECT_EQ(c.out, comparable_command(c.in));
  }
}

// Messages point wherever the reader stands in the translation file.
struct Check {
  Check() {
    t.diag.current_file = "lang/de.txt";
    t.diag.current_line = 4;
    copy_bounded(t.lang.case_names[t.lang.case_count++], "nom", 16);
  }
  // The translation comes first here and in check_against_template, while the tables list the
  // master first.
  bool run(const std::string& language, const std::string& master) {
    return check_against_template(t.diag, t.lang, language.c_str(), master.c_str(), "STR_X");
  }
  TestRun t;
};

std::string warnings(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* text : texts)
    out += std::string("lang/de.txt:4: Warning: STR_X: ") + text + "\n";
  return out;
}

TEST(CheckAgainstTemplate, AgreeingTextsPassSilently) {
  // In {SKIP} {NUM} against {1:NUM}, position 0 holds SKIP on one side and nothing on the other,
  // and both compare as null. Plain commands may change places, but each needs a partner with the
  // same parameter. Uncounted commands make no difference, so the last two rows pass although only
  // one side has commands. The two empty texts take the early return.
  const struct {
    const char* master;
    const char* language;
  } cases[] = {
      {"", ""},
      {"{STRING} costs {CURRENCY}{BLUE}", "{STRING} costs {CURRENCY}{BLUE}"},
      {"{BLUE}a{RED}", "{RED}b{BLUE}"},
      {"{SETX 1}{SETX 2}", "{SETX 2}x{SETX 1}"},
      {"{STRING1}", "{STRING}"},
      {"{STRING}", "{STRING2.nom}"},
      {"{STRING3}", "{STRING5}"},
      {"{SKIP} {NUM}", "{1:NUM}"},
      {"{NUM} {SKIP}", "{NUM}"},
      {"{STRING} {COMMA}", "{1:COMMA} {0:STRING}"},
      {"{P a b}{}{NBSP}{{}", "no commands"},
      {"plain", "{G x y}{NBSP}{EURO}{}{P 1 a b}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.master) + " / " + c.language);
    Check check;
    EXPECT_TRUE(check.run(c.language, c.master));
    EXPECT_EQ("", check.t.messages);
  }
}

TEST(CheckAgainstTemplate, EveryDifferenceWarnsInOrder) {
  // Partners are sought for the template's commands only, so an extra RED brings just the count
  // warning. A SETX with another parameter brings only its own, the counts being equal. {31:NUM}
  // is noticed against an empty master because positions run to the larger position_end of the
  // two, here 32. In {NUM} {STRING} against {1:STRING3}, position 1 agrees and only position 0
  // warns.
  const struct {
    const char* master;
    const char* language;
    std::string messages;
  } cases[] = {
      {"{BLUE}{BLUE}", "{BLUE}",
       warnings({"template string and language string have a different # of commands",
                 "command 'BLUE' exists in template file but not in language file"})},
      {"{BLUE}", "{BLUE}{RED}",
       warnings({"template string and language string have a different # of commands"})},
      {"{SETX 10}", "{SETX 12}",
       warnings({"command 'SETX' exists in template file but not in language file"})},
      // A matched language command is used up: it cannot answer the second BLUE as well.
      {"{BLUE}{BLUE}", "{BLUE}{RED}",
       warnings({"command 'BLUE' exists in template file but not in language file"})},
      {"{SETX 1}", "{SETX  1}",
       warnings({"command 'SETX' exists in template file but not in language file"})},
      {"{STRING} {COMMA}", "{COMMA} {STRING}",
       warnings({"Param idx #0 'COMMA' doesn't match with template command 'STRING'",
                 "Param idx #1 'STRING' doesn't match with template command 'COMMA'"})},
      {"{NUM}", "none",
       warnings({"Param idx #0 '<empty>' doesn't match with template command 'NUM'"})},
      {"", "{31:NUM}",
       warnings({"Param idx #31 'NUM' doesn't match with template command '<empty>'"})},
      // Rows are shown by their own names, not by the rows they are compared as.
      {"{STRING2}", "{SKIP}",
       warnings({"Param idx #0 'SKIP' doesn't match with template command 'STRING2'"})},
      {"{SKIP}", "{STRING4}",
       warnings({"Param idx #0 'STRING4' doesn't match with template command 'SKIP'"})},
      {"{NUM} {STRING}", "{1:STRING3}",
       warnings({"Param idx #0 '<empty>' doesn't match with template command 'NUM'"})},
      // All three checks run to the end: count, plain commands in template order, positions.
      {"{RED}{BLUE}{SETX 3} {NUM} {COMMA}", "{GREEN} {COMMA} {2:NUM}",
       warnings({"template string and language string have a different # of commands",
                 "command 'RED' exists in template file but not in language file",
                 "command 'BLUE' exists in template file but not in language file",
                 "command 'SETX' exists in template file but not in language file",
                 "Param idx #0 'COMMA' doesn't match with template command 'NUM'",
                 "Param idx #1 '<empty>' doesn't match with template command 'COMMA'",
                 "Param idx #2 'NUM' doesn't match with template command '<empty>'"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.master) + " / " + c.language);
    Check check;
    EXPECT_FALSE(check.run(c.language, c.master));
    EXPECT_EQ(c.messages, check.t.messages);
    // Differences are warnings and do not raise the error count.
    EXPECT_EQ(0, check.t.diag.error_count);
  }
}

TEST(CheckAgainstTemplate, TemplateIsExtractedFirst) {
  Check check;
  // Scanner errors end each walk; both signatures are then empty and agree.
  EXPECT_TRUE(check.run("{BAR}{NUM}", "{FOO}{NUM}"));
  // FOO is the master's fault and comes first, though the master is the second argument.
  EXPECT_EQ(
      "lang/de.txt:4: Error: Undefined command 'FOO'\n"
      "lang/de.txt:4: Error: Undefined command 'BAR'\n",
      check.t.messages);
  EXPECT_EQ(2, check.t.diag.error_count);

  Check fatal;
  // Both texts are parsed before anything is reported. The fatal report comes while the master's
  // commands are checked, so the error for BAR is not reached.
  EXPECT_THROW(fatal.run("{BAR}", "{1:BLUE}"), FatalError);
  EXPECT_EQ("lang/de.txt:4: FATAL: Non consumer param can't have a paramindex\n", fatal.t.messages);
}

// A translation checks its lines against master texts parsed once by the version pass; a
// master text's fault is reported again by every check, at the line being checked.
TEST(CheckParsedAgainstTemplate, AKeptMasterParseReportsItsFaultAtEveryCheck) {
  TestRun t;
  t.diag.current_file = "lang/de.txt";
  ParseStore store;
  std::vector<ParsedCommand> storage;
  const char* master_text = "{NUM}{FOO}";
  // parse_text has no Diagnostics to report to, so the failure at FOO stays in the parse until a
  // check reports it.
  const KeptText* kept = store.keep(parse_text(t.lang, master_text, storage), t.lang);
  const struct {
    int32_t line;
    const char* text;
    const char* master;
    bool agree;
    const char* messages;
  } cases[] = {
      {4, "{NUM} x", master_text, true, "lang/de.txt:4: Error: Undefined command 'FOO'\n"},
      {9, "y", master_text, false,
       "lang/de.txt:9: Error: Undefined command 'FOO'\n"
       "lang/de.txt:9: Warning: STR_X: Param idx #0 '<empty>' doesn't match with template "
       "command 'NUM'\n"},
      {11, "plain", "plain too", true, ""},
      {12, "plain", "{FOO}", true, "lang/de.txt:12: Error: Undefined command 'FOO'\n"},
      {13, "{BAR}", "plain", true, "lang/de.txt:13: Error: Undefined command 'BAR'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The run is shared by the rows, so the log must be emptied for the exact comparison below.
    t.messages.clear();
    t.diag.current_line = c.line;
    std::vector<ParsedCommand> master_scratch;
    // Each text gets a vector of its own, as both parses are read in the same check.
    std::vector<ParsedCommand> own_scratch;
    ParsedText templ = parsed_or_parse(kept, c.master, t.lang, master_scratch);
    ParsedText own = parse_text(t.lang, c.text, own_scratch);
    EXPECT_EQ(c.agree, check_parsed_against_template(t.diag, t.lang, own, templ, "STR_X"));
    EXPECT_EQ(c.messages, t.messages);
  }
}

}  // namespace
}  // namespace lexicomp
