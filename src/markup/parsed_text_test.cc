#include "markup/parsed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "markup/scanner.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

void declare_cases(LanguageProperties& lang, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    copy_bounded(lang.case_names[lang.case_count++], name, sizeof lang.case_names[0]);
  }
}

std::string describe(const char* text, int32_t start, int32_t end, const CommandDef& row,
                     std::string_view param, int32_t argument, int32_t case_index) {
  return std::to_string(start) + "-" + std::to_string(end) + " " + std::to_string(argument) + ":" +
         row.name + "." + std::to_string(case_index) + "(" + std::string(param) + ")" +
         (text[end - 1] == '}' ? "" : " !end") + "\n";
}

// What a walk of `text` with scan_command yields and says, or "FATAL" at the end.
std::string walked(TestRun& t, const char* text) {
  std::string out;
  char param[PARAM_BUFFER_SIZE];
  int32_t argument;
  int32_t case_index;
  const char* cursor = text;
  try {
    while (true) {
      const char* open = std::strchr(cursor, '{');
      const CommandDef* row = scan_command(t.diag, t.lang, cursor, param, argument, case_index);
      if (row == nullptr) break;
      out += describe(text, static_cast<int32_t>(open - text), static_cast<int32_t>(cursor - text),
                      *row, param, argument, case_index);
    }
  } catch (const FatalError&) {
    out += "FATAL\n";
  }
  return out + t.messages;
}

// The same from one parse: its commands, then its refusal reported.
std::string parsed(TestRun& t, const ParsedText& p) {
  std::string out;
  for (uint32_t i = 0; i < p.count; ++i) {
    const ParsedCommand& c = p.commands[i];
    out += describe(p.text, static_cast<int32_t>(c.start), static_cast<int32_t>(c.end), row_of(c),
                    param_of(p, c), c.argument, c.case_index);
  }
  try {
    report_parse_failure(t.diag, t.lang, p);
  } catch (const FatalError&) {
    out += "FATAL\n";
  }
  return out + t.messages;
}

const std::string LONG_PARAM(MAX_PARAM_LENGTH, 'p');

// Texts that every kind of command and every refusal of the scanner appear in, each after
// commands that are fine.
const std::vector<std::string> TEXTS = {
    "",
    "plain } text",
    "{}{ }{{}",
    "a{BLUE}b{1:NUM}c{0x1F:STRING}{010:NUM}d",
    "{STRING.nom}{2:STRING3.gen x y}{STRING1.a.b=c}{STRING.}",
    "{G=abc}{G =m}{P a {b} c}{SETX  10}{P " + LONG_PARAM + "}",
    "{4000000000:NUM}{1:}",
    "x{NUM}{FOO}{COMMA}",
    "{NUM}{BLUE",
    "{NUM}{P a b",
    "{NUM}{STRING.nom",
    "{BLUE}{08:NUM}",
    "{BLUE}{BLUE.nom}",
    "{BLUE}{STRING.dat}",
    "{BLUE}{P " + LONG_PARAM + "a}",
    "{BLUE}{G=" + LONG_PARAM + "}",
    "{BLUE\tx}",
};

// The stored form is only worth anything if it reads exactly as the scanner's own walk: the
// same commands, and the same message (or fatal report) where the walk ends.
TEST(ParseText, ReadsAsAWalkWithScanCommand) {
  for (const std::string& text : TEXTS) {
    SCOPED_TRACE(text);
    TestRun walk;
    declare_cases(walk.lang, {"nom", "gen", "a.b=c"});
    TestRun parse;
    declare_cases(parse.lang, {"nom", "gen", "a.b=c"});
    std::vector<ParsedCommand> storage;
    ParsedText p = parse_text(parse.lang, text.c_str(), storage);
    EXPECT_EQ("", parse.messages);  // parsing itself reports nothing
    EXPECT_EQ(walked(walk, text.c_str()), parsed(parse, p));
    EXPECT_EQ(walk.diag.error_count, parse.diag.error_count);
  }
}

TEST(ParseText, FailureIsTheOffsetOfTheRefusedCommand) {
  const struct {
    const char* text;
    uint32_t count;
    uint32_t failure;
  } cases[] = {
      {"", 0, NO_FAILURE},
      {"ab{NUM}cd", 1, NO_FAILURE},
      {"ab{NUM}cd{FOO}{NUM}", 1, 9},
      {"{BLUE", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TestRun t;
    std::vector<ParsedCommand> storage;
    ParsedText p = parse_text(t.lang, c.text, storage);
    EXPECT_EQ(c.count, p.count);
    EXPECT_EQ(c.failure, p.failure);
  }
}

// What comes out of the store must read as the parse that went in.
std::string commands_of(const ParsedText& p) {
  std::string out;
  for (uint32_t i = 0; i < p.count; ++i) {
    const ParsedCommand& c = p.commands[i];
    out += std::to_string(c.start) + "-" + std::to_string(c.end) + row_of(c).name +
           std::to_string(c.argument) + "." + std::to_string(c.case_index) + "(" +
           std::string(param_of(p, c)) + ") ";
  }
  return out + (p.failure == NO_FAILURE ? "end" : "refused at " + std::to_string(p.failure));
}

TEST(ParseStore, KeepsWhatIsWorthKeepingAndReadsItBack) {
  const struct {
    const char* text;
    bool kept;
  } cases[] = {
      {"plain text", false},  // parsed again at the cost of a search for '{'
      {"{NUM} and {P a b}", true},
      {"{1:STRING.nom x}", true},
      {"{NUM}{FOO}", true},  // the refusal is kept with the commands before it
      {"{FOO}", true},
      {"{STRING.}", false},      // the first case number not declared
      {"{NUM}{STRING.", false},  // the same in the refused command
      {"{STRING.nom", true},
  };
  TestRun t;
  declare_cases(t.lang, {"nom"});
  ParseStore store;
  // Many kept texts in between, so that blocks fill up and new ones start.
  std::vector<std::string> others;
  for (int i = 0; i < 20000; ++i) others.push_back("{NUM}{BLUE}" + std::to_string(i));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ParsedCommand> storage;
    ParsedText fresh = parse_text(t.lang, c.text, storage);
    std::string expected = commands_of(fresh);
    const KeptText* kept = store.keep(fresh, t.lang);
    EXPECT_EQ(c.kept, kept != nullptr);
    for (const std::string& other : others) {
      store.keep(parse_text(t.lang, other.c_str(), storage), t.lang);
    }
    std::vector<ParsedCommand> scratch;
    ParsedText back = parsed_or_parse(kept, c.text, t.lang, scratch);
    EXPECT_EQ(c.text, back.text);
    EXPECT_EQ(expected, commands_of(back));
  }
}

// Records holding a kept parse get copied with another text (the pseudo pack does that with
// case variants); the parse must then be made of the text that is there.
TEST(ParseStore, AKeptParseServesOnlyItsOwnText) {
  TestRun t;
  ParseStore store;
  std::vector<ParsedCommand> storage;
  const std::string original = "{NUM} x";
  const KeptText* kept = store.keep(parse_text(t.lang, original.c_str(), storage), t.lang);
  ASSERT_NE(nullptr, kept);
  const std::string other = "[y {BLUE}{NUM}]";
  std::vector<ParsedCommand> scratch;
  ParsedText p = parsed_or_parse(kept, other.c_str(), t.lang, scratch);
  EXPECT_EQ("3-9BLUE-1.-1() 9-14NUM-1.-1() end", commands_of(p));
}

// A master text is kept with the master's case names and read again by a translation whose
// case names follow them; the refusal must be reported as that translation's scan would.
TEST(ParseStore, RefusalIsReportedUnderTheLanguageAtHand) {
  TestRun master;
  declare_cases(master.lang, {"nom"});
  ParseStore store;
  std::vector<ParsedCommand> storage;
  const char* text = "{STRING.nom}{BAR} {NUM}";
  const KeptText* kept = store.keep(parse_text(master.lang, text, storage), master.lang);
  ASSERT_NE(nullptr, kept);

  TestRun translation;
  translation.lang = master.lang;
  declare_cases(translation.lang, {"acc", "dat"});
  translation.diag.current_file = "lang/de.txt";
  translation.diag.current_line = 7;
  std::vector<ParsedCommand> scratch;
  ParsedText p = parsed_or_parse(kept, text, translation.lang, scratch);
  report_parse_failure(translation.diag, translation.lang, p);
  EXPECT_EQ("lang/de.txt:7: Error: Undefined command 'BAR'\n", translation.messages);
  EXPECT_EQ(1, translation.diag.error_count);
}

}  // namespace
}  // namespace lexicomp
