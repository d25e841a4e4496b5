/*
 * Runs scan_command over literal texts and checks the row it returns, what it writes back and what
 * it logs. A Scan holds one text, its buffers and the cursor; next() makes one call, and the
 * cursor carries the position to the following one. The tables cover a command found, with the
 * cursor moved behind it; none found, silently or with one error; and a FatalError. In the last
 * two outcomes the cursor must not move.
 */
#include "markup/scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "testing/test_run.h"

namespace lexicomp {
namespace {

// Case names 1 to 3; the third shows that '.' and '=' belong to a case name.
void declare_cases(LanguageProperties& lang) {
  const char* names[] = {"nom", "gen", "a.b=c"};
  for (const char* name : names) {
    // The bound is the size of one name slot; sizeof does not evaluate its operand, so case_count
    // goes up once per name. The scanner reports the first name, nom, as case 1 and uses -1 for no
    // case.
    copy_bounded(lang.case_names[lang.case_count++], name, sizeof lang.case_names[0]);
  }
}

// The text in a heap block of exactly its size and zero, and a parameter buffer of exactly
// the minimum size, so ASan reports any read past the text or write past the buffer.
struct Scan {
  explicit Scan(const std::string& source)
      : text(std::make_unique<char[]>(source.size() + 1)),
        param(std::make_unique<char[]>(MAX_PARAM_LENGTH + 1)) {
    // The extra byte takes the terminating zero along, the scanner's only sign of the end, since
    // it is given no length.
    std::memcpy(text.get(), source.c_str(), source.size() + 1);
    std::memset(param.get(), 'x', MAX_PARAM_LENGTH + 1);  // stale bytes expose a lost zero
    cursor = text.get();
    declare_cases(t.lang);
  }
  const CommandDef* next() {
    // No test expects 99, so an output that scan_command forgets to set fails the check. Without a
    // number or a case it must come back as -1.
    argument = 99;
    case_index = 99;
    return scan_command(t.diag, t.lang, cursor, param.get(), argument, case_index);
  }
  TestRun t;
  std::unique_ptr<char[]> text;
  std::unique_ptr<char[]> param;
  const char* cursor;
  int32_t argument = 99;
  int32_t case_index = 99;
};

TEST(ScanCommand, SplitsNumberNameCaseAndParameter) {
  // Numbers follow the C prefixes: 0x1F gives 31, 010 gives 8, and 4000000000 wraps to -294967296
  // in 32 bits. One space after the name is dropped, so two spaces before 10 leave one, while '='
  // stays in the parameter. The parameter ends at the first '}', so {P a {b} c} gives "a {b" and
  // leaves " c}". The last two rows fill the buffer exactly; the '=' takes one of the characters,
  // hence one 'a' fewer.
  const struct {
    std::string text;
    const char* name;
    std::string param;
    int32_t argument;
    int32_t case_index;
    const char* rest;  // where the cursor is left
  } cases[] = {
      {"{}", "", "", -1, -1, ""},
      {"{ }", "", "", -1, -1, ""},
      {"{{}", "{", "", -1, -1, ""},
      {"{COMMA}", "COMMA", "", -1, -1, ""},
      {"ab } cd {BLUE}ef", "BLUE", "", -1, -1, "ef"},
      {"{1:STRING}", "STRING", "", 1, -1, ""},
      {"{0:NUM}", "NUM", "", 0, -1, ""},
      {"{0x1F:STRING}", "STRING", "", 31, -1, ""},
      {"{0X1f:STRING}", "STRING", "", 31, -1, ""},
      {"{010:NUM}", "NUM", "", 8, -1, ""},
      {"{4000000000:NUM}", "NUM", "", static_cast<int32_t>(4000000000u), -1, ""},
      {"{1:}", "", "", 1, -1, ""},
      {"{STRING.nom}", "STRING", "", -1, 1, ""},
      {"{STRING.nom abc}", "STRING", "abc", -1, 1, ""},
      {"{2:STRING3.gen x y}", "STRING3", "x y", 2, 2, ""},
      {"{STRING1.a.b=c}", "STRING1", "", -1, 3, ""},
      {"{G=abc}", "G", "=abc", -1, -1, ""},
      {"{G =abc}", "G", "=abc", -1, -1, ""},
      {"{BLUE=}", "BLUE", "=", -1, -1, ""},
      {"{P a b}", "P", "a b", -1, -1, ""},
      {"{P a=b.c:d}", "P", "a=b.c:d", -1, -1, ""},
      {"{P a {b} c}", "P", "a {b", -1, -1, " c}"},
      {"{SETX  10}", "SETX", " 10", -1, -1, ""},
      {"{SETXY 1 2}x{RED}", "SETXY", "1 2", -1, -1, "x{RED}"},
      {"{P }", "P", "", -1, -1, ""},
      {"{P " + std::string(MAX_PARAM_LENGTH, 'a') + "}", "P", std::string(MAX_PARAM_LENGTH, 'a'),
       -1, -1, ""},
      {"{G=" + std::string(MAX_PARAM_LENGTH - 1, 'a') + "}", "G",
       "=" + std::string(MAX_PARAM_LENGTH - 1, 'a'), -1, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scan s(c.text);
    const CommandDef* row = s.next();
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(c.name, row->name);
    EXPECT_EQ(c.param, s.param.get());
    EXPECT_EQ(c.argument, s.argument);
    EXPECT_EQ(c.case_index, s.case_index);
    EXPECT_STREQ(c.rest, s.cursor);
    EXPECT_EQ("", s.t.messages);
  }
}

TEST(ScanCommand, WalksOneCommandPerCallUntilNone) {
  Scan s("a{BLUE}b{1:NUM}c{}d");
  const CommandDef* first = s.next();
  ASSERT_NE(nullptr, first);
  EXPECT_STREQ("BLUE", first->name);
  const CommandDef* second = s.next();
  ASSERT_NE(nullptr, second);
  EXPECT_STREQ("NUM", second->name);
  EXPECT_EQ(1, s.argument);
  // Values of the previous call must not leak into the next one.
  const CommandDef* third = s.next();
  ASSERT_NE(nullptr, third);
  EXPECT_STREQ("", third->name);
  EXPECT_EQ(-1, s.argument);
  EXPECT_EQ(nullptr, s.next());
  // The call that finds nothing does not run the cursor to the end: it stays behind {}, where the
  // third call left it.
  EXPECT_STREQ("d", s.cursor);
  EXPECT_EQ("", s.t.messages);
}

TEST(ScanCommand, TextWithoutBraceYieldsNoneSilently) {
  const char* cases[] = {"", "plain text", "closing } only"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    Scan s(c);
    EXPECT_EQ(nullptr, s.next());
    // Both sides are pointers, so this compares addresses: the cursor must still be at the first
    // byte, not just at equal text.
    EXPECT_EQ(s.text.get(), s.cursor);
    EXPECT_EQ(-1, s.argument);
    EXPECT_EQ(-1, s.case_index);
    EXPECT_EQ("", s.t.messages);
    EXPECT_EQ(0, s.t.diag.error_count);
  }
}

// Each ends the walk with one error and leaves the cursor where it was. Several end inside a
// name, a case name or a parameter, where a scanner that misses the zero reads past the text.
TEST(ScanCommand, MalformedCommandReportsErrorAndYieldsNone) {
  // An unknown name is reported ahead of a missing brace, so {FOO is undefined while {BLUE lacks
  // its }. The missing-brace message quotes what was read last: the name with its case, or the
  // parameter alone once one has begun. A tab does not end a name, so BLUE, tab and x are looked
  // up as one.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"{FOO}", "Undefined command 'FOO'"},
      {"{FOO} {BLUE}", "Undefined command 'FOO'"},
      {"{FOO bar}", "Undefined command 'FOO'"},
      {"{1:FOO.nom}", "Undefined command 'FOO'"},
      {"{blue}", "Undefined command 'blue'"},
      {"{BLUE\tx}", "Undefined command 'BLUE\tx'"},
      {"{FOO", "Undefined command 'FOO'"},
      {"{BLUE", "Missing } from command 'BLUE'"},
      {"x{1:STRING", "Missing } from command 'STRING'"},
      {"{STRING.nom", "Missing } from command 'STRING.nom'"},
      {"{", "Missing } from command ''"},
      {"{7:", "Missing } from command ''"},
      {"{P a b", "Missing } from command 'a b'"},
      {"{P ", "Missing } from command ''"},
      {"{G=abc", "Missing } from command '=abc'"},
      {"{STRING.nom abc", "Missing } from command 'abc'"},
      {"{P " + std::string(MAX_PARAM_LENGTH, 'a'),
       "Missing } from command '" + std::string(MAX_PARAM_LENGTH, 'a') + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scan s(c.text);
    EXPECT_EQ(nullptr, s.next());
    EXPECT_EQ(s.text.get(), s.cursor);
    // Comparing the whole log also rules out a second message.
    EXPECT_EQ("(unknown file):0: Error: " + c.message + "\n", s.t.messages);
    EXPECT_EQ(1, s.t.diag.error_count);
  }
}

TEST(ScanCommand, FatalSyntaxEndsTheRun) {
  // A number must run right up to its ':', so 1 followed by a space fails. Case names are matched
  // exactly, which makes NOM unknown. The rows without a closing brace show that these faults are
  // reported ahead of the missing brace.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"{1}", "missing arg #"},
      {"{08:NUM}", "missing arg #"},  // octal reading stops before the 8
      {"{0x:NUM}", "missing arg #"},
      {"{1 :NUM}", "missing arg #"},
      {"{12", "missing arg #"},
      {"{BLUE.nom}", "Command 'BLUE' can't have a case"},
      {"{NUM.nom}", "Command 'NUM' can't have a case"},
      {"{STRING.dat}", "Invalid case-name 'dat'"},
      {"{STRING.NOM}", "Invalid case-name 'NOM'"},
      {"{STRING.no", "Invalid case-name 'no'"},
      {"{P " + std::string(MAX_PARAM_LENGTH + 1, 'a') + "}", "param command too long"},
      {"{P " + std::string(MAX_PARAM_LENGTH + 1, 'a'), "param command too long"},
      {"{G=" + std::string(MAX_PARAM_LENGTH, 'a') + "}", "param command too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scan s(c.text);
    EXPECT_THROW(s.next(), FatalError);
    EXPECT_EQ(std::string("(unknown file):0: FATAL: ") + c.message + "\n", s.t.messages);
    // The cursor keeps its place even when the call ends by throwing, so it may be advanced only
    // after the last check.
    EXPECT_EQ(s.text.get(), s.cursor);
  }
}

}  // namespace
}  // namespace lexicomp
