/*
 * Extracts signatures from literal texts and compares them, mostly as one-line descriptions, with
 * the expected ones. An Extract joins a test run with a signature that outlives its run() calls,
 * so a test can extract again into a used record. describe() reads both arrays to their full
 * length, which turns leftovers into visible differences. The fatal cases also go through
 * consumers_of, to hold both entry points to the same reports.
 */
#include "markup/signature.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "markup/scanner.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// "0:STRING 2:NUM | BLUE() SETX(10)": consumers by position, then the plain list. Entries
// past plain_count must be cleared; any that is not shows as "!stale".
std::string describe(const CommandSignature& sig) {
  std::string out;
  // Runs to the full array size instead of position_end, so a row left behind the end shows as a
  // consumer too.
  for (int32_t i = 0; i < MAX_ARGUMENT_POSITIONS; ++i) {
    if (sig.by_argument[i] == nullptr) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(i) + ":" + sig.by_argument[i]->name;
  }
  if (sig.plain_count > 0) out += out.empty() ? "|" : " |";
  for (uint32_t i = 0; i < MAX_PLAIN_COMMANDS; ++i) {
    const PlainCommand& entry = sig.plain[i];
    if (i < sig.plain_count) {
      out += std::string(" ") + (entry.command ? entry.command->name : "null") + "(" + entry.param +
             ")";
    } else if (entry.command != nullptr || !entry.param.empty()) {
      out += " !stale";
    }
  }
  return out;
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The signature is large (32 strings), so it lives on the heap like the run.
struct Extract {
  Extract() { copy_bounded(t.lang.case_names[t.lang.case_count++], "nom", 16); }
  // The signature copies parameter texts into its own strings and otherwise points to command
  // rows, so `text` may be gone once this returns.
  void run(const std::string& text) { extract_signature(t.diag, t.lang, *sig, text.c_str()); }
  TestRun t;
  std::unique_ptr<CommandSignature> sig = std::make_unique<CommandSignature>();
};

TEST(ExtractSignature, PlacesConsumersAndListsCountedCommands) {
  // A number moves the running position and an unnumbered consumer continues from there: {2:NUM}
  // {0:COMMA} {STRING} fills 2, then 0, then 1. Cases and parameters of consumers leave no trace,
  // and uncounted commands such as {P a b} or {NBSP} do not appear at all.
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"no commands } here", ""},
      {"{STRING} {COMMA}", "0:STRING 1:COMMA"},
      {"{1:STRING} {COMMA}", "1:STRING 2:COMMA"},
      {"{2:NUM} {0:COMMA} {STRING}", "0:COMMA 1:STRING 2:NUM"},
      {"{0:STRING} {0:STRING}", "0:STRING"},
      {"{NUM} {0:NUM}", "0:NUM"},
      {"{STRING2} {NUM}", "0:STRING2 1:NUM"},  // a position per consumer, not per slot
      {"{31:NUM}", "31:NUM"},
      {"{STRING.nom x} {1:STRING1.nom}", "0:STRING 1:STRING1"},
      {"{BLUE}{BLUE}", "| BLUE() BLUE()"},
      {"{SETX 10}", "| SETX(10)"},
      {"{SETX  10}", "| SETX( 10)"},
      {"{BLUE} {NUM} {SETXY 1 2} {STRING1} {UPARROW}",
       "0:NUM 1:STRING1 | BLUE() SETXY(1 2) UPARROW()"},
      {"{P a b}{G x y}{G=m}{}{{}{NBSP}{CENT}{RIGHTARROW}", ""},
      {repeat("{NUM}", 32),
       "0:NUM 1:NUM 2:NUM 3:NUM 4:NUM 5:NUM 6:NUM 7:NUM 8:NUM 9:NUM 10:NUM "
       "11:NUM 12:NUM 13:NUM 14:NUM 15:NUM 16:NUM 17:NUM 18:NUM 19:NUM "
       "20:NUM 21:NUM 22:NUM 23:NUM 24:NUM 25:NUM 26:NUM 27:NUM 28:NUM "
       "29:NUM 30:NUM 31:NUM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Extract e;
    e.run(c.text);
    EXPECT_EQ(c.expected, describe(*e.sig));
    EXPECT_EQ("", e.t.messages);
  }
}

TEST(ExtractSignature, ThirtyTwoCountedPlainCommandsFitAndUncountedOnesAreFree) {
  Extract e;
  // The first piece has three commands but only BLUE counts, so 96 commands give 32 plain entries,
  // exactly the limit. Consumers have a limit of their own: the 32 NUMs take positions 0 to 31.
  e.run(repeat("{BLUE}{NBSP}{P a b}", 32) + repeat("{NUM}", 32));
  EXPECT_EQ(32u, e.sig->plain_count);
  ASSERT_NE(nullptr, e.sig->plain[31].command);
  EXPECT_STREQ("BLUE", e.sig->plain[31].command->name);
  ASSERT_NE(nullptr, e.sig->by_argument[31]);
  EXPECT_STREQ("NUM", e.sig->by_argument[31]->name);
  EXPECT_EQ("", e.t.messages);
}

// current_signature is reused for every string; leftovers would leak into the next one.
TEST(ExtractSignature, ReextractionStartsFromClearedRecord) {
  Extract e;
  e.run("{NUM} {3:COMMA} {BLUE} {SETX 5} {RED}");
  ASSERT_EQ("0:NUM 3:COMMA | BLUE() SETX(5) RED()", describe(*e.sig));
  // The first text left position_end at 4 and three plain entries. This one needs one of each, so
  // slot 3 and plain entries 1 and 2 must come out empty.
  e.run("{STRING}{SETX 7}");
  EXPECT_EQ("0:STRING | SETX(7)", describe(*e.sig));
  // Only the positions used are cleared; one filled before a fatal report counts as used.
  EXPECT_THROW(e.run("{9:NUM}{9:COMMA}"), FatalError);
  // {9:NUM} had filled slot 9 and raised position_end to 10 before COMMA clashed there, so this
  // call clears ten slots.
  e.run("{BLUE}");
  EXPECT_EQ("| BLUE()", describe(*e.sig));
}

TEST(ExtractSignature, ScannerErrorKeepsOnlyCommandsBeforeIt) {
  // The error is not fatal: the checks run over the commands parsed so far, then the failure is
  // reported. The unclosed {SETX 1 was not parsed, so it is missing from the list.
  const struct {
    std::string text;
    const char* expected;
    const char* message;
  } cases[] = {
      {"{FOO}{NUM}", "", "Undefined command 'FOO'"},
      {"{NUM}{BLUE}{FOO}{COMMA}{RED}", "0:NUM | BLUE()", "Undefined command 'FOO'"},
      {"{STRING}{SETX 1", "0:STRING", "Missing } from command '1'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Extract e;
    e.run(c.text);
    EXPECT_EQ(c.expected, describe(*e.sig));
    EXPECT_EQ(std::string("(unknown file):0: Error: ") + c.message + "\n", e.t.messages);
    EXPECT_EQ(1, e.t.diag.error_count);
  }
}

TEST(ExtractSignature, BadPositionsAndTooManyCommandsAreFatal) {
  // {31:NUM} makes 32 the next position, so COMMA is refused. 4000000000 arrives as -294967296 and
  // fails the lower bound. After {0:COMMA} the running position is 1, where {NUM} meets STRING.
  // STRING1 and STRING are separate rows and clash here, although the template check compares them
  // as equal. In the last row 32 SETX fill the list and REV is one too many.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"{1:BLUE}", "Non consumer param can't have a paramindex"},
      {"{1:NBSP}", "Non consumer param can't have a paramindex"},
      {"{0:P a b}", "Non consumer param can't have a paramindex"},
      {"{NUM}{0:}", "Non consumer param can't have a paramindex"},
      {"{32:NUM}", "invalid param idx 32"},
      {"{0x20:NUM}", "invalid param idx 32"},
      {"{31:NUM}{COMMA}", "invalid param idx 32"},
      {repeat("{NUM}", 33), "invalid param idx 32"},
      {"{4000000000:NUM}", "invalid param idx -294967296"},
      {"{1:STRING} {0:COMMA} {NUM}", "duplicate param idx 1"},
      {"{STRING} {0:NUM}", "duplicate param idx 0"},
      {"{STRING1} {0:STRING}", "duplicate param idx 0"},
      {repeat("{BLUE}", 33), "too many commands in string, max 32"},
      {repeat("{SETX 1}{}{NBSP}", 32) + "{REV}", "too many commands in string, max 32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Extract e;
    EXPECT_THROW(e.run(c.text), FatalError);
    EXPECT_EQ(std::string("(unknown file):0: FATAL: ") + c.message + "\n", e.t.messages);
    // The pack writer keeps only the consumers, but must refuse exactly what this refuses.
    Extract consumers;
    std::vector<ParsedCommand> storage;
    EXPECT_THROW(
        consumers_of(consumers.t.diag, consumers.t.lang,
                     parse_text(consumers.t.lang, c.text.c_str(), storage), *consumers.sig),
        FatalError);
    // consumers_of still counts the plain commands it does not store, so 33 BLUEs are fatal here
    // too.
    EXPECT_EQ(e.t.messages, consumers.t.messages);
  }
}

// What the pack writer encodes by: the consumers as signature_of places them, after a full
// signature too, and no plain list.
TEST(ConsumersOf, PlacesConsumersAndKeepsNoPlainList) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"{BLUE}{2:NUM} {0:COMMA} {STRING}{SETX 5}", "0:COMMA 1:STRING 2:NUM"},
      {"no commands", ""},
      {"{NUM}{FOO}{COMMA}", "0:NUM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Extract e;
    e.run("{BLUE}{RED x}{5:NUM}");  // whatever stood there before is cleared
    std::vector<ParsedCommand> storage;
    consumers_of(e.t.diag, e.t.lang, parse_text(e.t.lang, c.text.c_str(), storage), *e.sig);
    // COMMA is absent from the last row because FOO ended the parse. A BLUE or an x left from the
    // run above would show as !stale.
    EXPECT_EQ(c.expected, describe(*e.sig));
  }
}

}  // namespace
}  // namespace lexicomp
