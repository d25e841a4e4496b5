#include "lint/lint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "testing/hex.h"

namespace lexicomp {
namespace {

// A fresh reporter at lang/x.txt:7 whose lines land in `messages`.
struct LintTest {
  Diagnostics diag;
  std::string messages;
  LintTest() {
    diag.capture = &messages;
    diag.current_file = "lang/x.txt";
    diag.current_line = 7;
  }
};

std::string byte_warning(const char* byte_and_offset, const char* cause) {
  return std::string("lang/x.txt:7: Warning: STR_X: byte ") + byte_and_offset +
         " is a control code in the game, not a character (" + cause + ")\n";
}

constexpr const char* TAB = "a tab, which the game reads as a font change";
constexpr const char* CONTROL = "a control character";
constexpr const char* SINGLE_QUOTE = "a Windows-1252 curly single quote";
constexpr const char* DOUBLE_QUOTE = "a Windows-1252 curly double quote";
constexpr const char* DASH = "a Windows-1252 dash";
constexpr const char* ELLIPSIS = "a Windows-1252 ellipsis";
constexpr const char* EURO = "a Windows-1252 euro sign; use {EURO}";
constexpr const char* ENCODING = "the file may be in Windows-1252 or UTF-8, not Latin-1";

struct TextCase {
  const char* text;
  bool utf8;             // counted for the file's UTF-8 warning
  std::string expected;  // captured lines
};

void check_texts(const TextCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TextCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "text " << hex(c.text, std::strlen(c.text)));
    LintTest t;
    LintFileState state;
    lint_text(t.diag, state, "STR_X", c.text);
    EXPECT_EQ(c.expected, t.messages);
    EXPECT_EQ(c.utf8 ? 1 : 0, state.utf8_texts);
    EXPECT_EQ(c.utf8 ? 7 : 0, state.first_utf8_line);
  }
}

TEST(LintText, LatinOneAndUtf8LettersGiveNoByteWarning) {
  const TextCase cases[] = {
      {"", false, ""},
      {"Plain {BLUE}text{} and {{}", false, ""},
      {"Gr\xF6\xDF"
       "e \xC4\xD6\xDC \xA0\xA3\xA9\xFF",
       false, ""},  // Latin-1
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       true, ""},
      // Capitals whose second byte is a game code (C3 9C is Ü), the euro sign, a 4-byte form.
      {"\xC3\x9C"
       "ber \xC3\x84\xC3\x96",
       true, ""},
      {"5 \xE2\x82\xAC", true, ""},
      {"\xF0\x9F\x98\x80", true, ""},
      {"\xC3\xB6 in {P Wort W\xC3\xB6rter}", true, ""},
  };
  check_texts(cases, std::size(cases));
}

TEST(LintText, CodeBytesInWordsNameTheirCause) {
  const TextCase cases[] = {
      {"a\tb", false, byte_warning("0x09 at offset 1", TAB)},
      {"\x01", false, byte_warning("0x01 at offset 0", CONTROL)},
      {"line\rend", false, byte_warning("0x0D at offset 4", CONTROL)},
      {"It\x92s", false, byte_warning("0x92 at offset 2", SINGLE_QUOTE)},
      {"\x91quoted", false, byte_warning("0x91 at offset 0", SINGLE_QUOTE)},
      {"\x93Hi", false, byte_warning("0x93 at offset 0", DOUBLE_QUOTE)},
      {"Hi\x94", false, byte_warning("0x94 at offset 2", DOUBLE_QUOTE)},
      {"a \x96 b", false, byte_warning("0x96 at offset 2", DASH)},
      {"a\x97"
       "b",
       false, byte_warning("0x97 at offset 1", DASH)},
      {"Wait\x85", false, byte_warning("0x85 at offset 4", ELLIPSIS)},
      {"5\x80", false, byte_warning("0x80 at offset 1", EURO)},
      {"Ma\x9C"
       "e",
       false, byte_warning("0x9C at offset 2", ENCODING)},
      // Only the first code byte of a text is reported, whichever kind comes first.
      {"a\x93"
       "b\x94\tc",
       false, byte_warning("0x93 at offset 1", DOUBLE_QUOTE)},
      {"\xE9\t\x85", false, byte_warning("0x09 at offset 1", TAB)},
      // A UTF-8 text is counted and its control characters are still reported.
      {"\xC3\xB6\tx", true, byte_warning("0x09 at offset 2", TAB)},
  };
  check_texts(cases, std::size(cases));
}

// A text that is not valid UTF-8 throughout is Latin-1 to the lint, so its bytes 0x80-0x9F
// are reported even where they would continue a sequence.
TEST(LintText, InvalidUtf8IsNotCountedAndItsCodeBytesAreReported) {
  const TextCase cases[] = {
      {"\xC3\xB6 and \xE9\x93", false, byte_warning("0x93 at offset 8", DOUBLE_QUOTE)},
      {"\xC3\x9C \xE9", false, byte_warning("0x9C at offset 1", ENCODING)},
      {"\xC1\x81", false, byte_warning("0x81 at offset 1", ENCODING)},          // overlong
      {"\xE0\x80\xAF", false, byte_warning("0x80 at offset 1", EURO)},          // overlong
      {"\xED\xA0\x80", false, byte_warning("0x80 at offset 2", EURO)},          // surrogate
      {"\xF4\x90\x80\x80", false, byte_warning("0x90 at offset 1", ENCODING)},  // past U+10FFFF
      {"\xE2\x82", false, byte_warning("0x82 at offset 1", ENCODING)},          // cut short
      {"\xC3{\x9C}", false, ""},  // the sequence is broken by the brace, 9C is a parameter
      {"ab\xC3", false, ""},
      {"\xC0\xAF", false, ""},
      {"\xF5\xBF", false, ""},
  };
  check_texts(cases, std::size(cases));
}

// The first and last code point of each sequence length and of each narrowed first
// continuation: a decoder that keeps a narrowed range for the next byte, or forgets it,
// gets one of them wrong.
TEST(LintText, Utf8SequencesOfEveryLengthAtTheirBoundsAreCounted) {
  const TextCase cases[] = {
      {"\xC2\x80", true, ""},  // U+0080
      {"\xDF\xBF", true, ""},  // U+07FF
      {"\xE0\xA0\x80", true, ""},
      {"\xEF\xBF\xBF", true, ""},
      {"\xED\x9F\xBF", true, ""},  // below the surrogates
      {"\xEE\x80\x80", true, ""},  // above them
      {"\xF0\x90\x80\x80", true, ""},
      {"\xF1\x80\x80\x80", true, ""},
      {"\xF4\x8F\xBF\xBF", true, ""},  // U+10FFFF
      {"a\xC2\x80"
       "b\xE0\xA0\x80"
       "c\xF0\x90\x80\x80"
       "d\xDF\xBF",
       true, ""},
  };
  check_texts(cases, std::size(cases));
}

// Each way a sequence breaks makes the whole text Latin-1, so its first code byte is reported.
TEST(LintText, BrokenUtf8SequencesMakeTheTextLatinOne) {
  const TextCase cases[] = {
      // Overlong forms of every length.
      {"\xC0\x80", false, byte_warning("0x80 at offset 1", EURO)},
      {"\xC1\xBF", false, ""},
      {"\xE0\x9F\xBF", false, byte_warning("0x9F at offset 1", ENCODING)},
      {"\xF0\x8F\xBF\xBF", false, byte_warning("0x8F at offset 1", ENCODING)},
      // Surrogates, code points past U+10FFFF, lead bytes that no sequence has.
      {"\xED\xB0\x80", false, byte_warning("0x80 at offset 2", EURO)},
      {"\xF5\x80\x80\x80", false, byte_warning("0x80 at offset 1", EURO)},
      {"\xF8\x88\x80\x80\x80", false, byte_warning("0x88 at offset 1", ENCODING)},
      {"\xFF\x80", false, byte_warning("0x80 at offset 1", EURO)},
      // Cut short at the end, by a blank, by a control byte.
      {"\xF0\x9F\x98", false, byte_warning("0x9F at offset 1", ENCODING)},
      {"\xC3"
       "A\x9C",
       false, byte_warning("0x9C at offset 2", ENCODING)},
      {"\xE2\x82 \x9C", false, byte_warning("0x82 at offset 1", ENCODING)},
      {"\xC3\t\xB6", false, byte_warning("0x09 at offset 1", TAB)},
      // A lead byte where a continuation belongs; a range that must not outlive its byte.
      {"\xC3\xC3\x9C", false, byte_warning("0x9C at offset 2", ENCODING)},
      {"\xE0\x80\xA0\x80", false, byte_warning("0x80 at offset 1", EURO)},
      {"\xE2\xC2\x82\xAC", false, byte_warning("0x82 at offset 2", ENCODING)},
      // Continuations without a lead, or one too many.
      {"\x80\x80", false, byte_warning("0x80 at offset 0", EURO)},
      {"\xC3\xB6\x9C", false, byte_warning("0x9C at offset 2", ENCODING)},
  };
  check_texts(cases, std::size(cases));
}

TEST(LintText, CommandParametersAreNotWordsButChoiceWordsAre) {
  const TextCase cases[] = {
      {"{SETX \x05}ab", false, ""},
      {"{COLOUR x\x93}ab", false, ""},
      {"{1:STRING\x85}", false, ""},
      {"{COLOUR \x93", false, ""},  // unclosed: the parameter runs to the end
      {"{G=f\x93} x", false, ""},   // a gender mark names a gender
      {"{G =f\x93}", false, ""},    // the scanner reads this one as a mark too
      {"{PP a\x93 b}", false, ""},
      {"{P\ta\x93}", false, ""},  // a tab is part of the name
      {"{COLOUR x\x93}a\x93", false, byte_warning("0x93 at offset 12", DOUBLE_QUOTE)},
      {"{P item\x92s items}", false, byte_warning("0x92 at offset 7", SINGLE_QUOTE)},
      {"{P 1 item\t items}", false, byte_warning("0x09 at offset 9", TAB)},
      {"{1:P a b\x85}", false, byte_warning("0x85 at offset 8", ELLIPSIS)},
      {"{12:G le la\x96}", false, byte_warning("0x96 at offset 11", DASH)},
      {"{0x1:P a\x93}", false, byte_warning("0x93 at offset 8", DOUBLE_QUOTE)},
      {"{G +1 le\x97 la}", false, byte_warning("0x97 at offset 8", DASH)},
      {"{P a\x93", false, byte_warning("0x93 at offset 4", DOUBLE_QUOTE)},  // unclosed
      {"{P\x80} {P \x80}", false, byte_warning("0x80 at offset 8", EURO)},
  };
  check_texts(cases, std::size(cases));
}

TEST(LintFile, Utf8WarningOnceAtTheFirstUtf8TextWithTheCount) {
  LintTest t;
  LintFileState state;
  const struct {
    int32_t line;
    const char* text;
  } lines[] = {{3, "ASCII"},
               {4,
                "Gr\xF6\xDF"
                "e"},
               {5,
                "Gr\xC3\xB6\xC3\x9F"
                "e"},
               {9, "\xC3\x9C"}};
  for (const auto& line : lines) {
    t.diag.current_line = line.line;
    lint_text(t.diag, state, "STR_X", line.text);
  }
  EXPECT_EQ("", t.messages);
  t.diag.current_line = 12;
  lint_file_end(t.diag, state);
  EXPECT_EQ(
      "lang/x.txt:5: Warning: file is UTF-8: 2 texts hold multi-byte sequences, which the game "
      "shows as two or more Latin-1 characters each; convert it with lexicomp --to-latin1 "
      "lang/x.txt\n",
      t.messages);
  EXPECT_EQ(12, t.diag.current_line);
  EXPECT_EQ("lang/x.txt", t.diag.current_file);
}

TEST(LintFile, Utf8WarningSaysOneTextAndNoneWithoutUtf8) {
  LintTest t;
  LintFileState state;
  lint_file_end(t.diag, state);
  EXPECT_EQ("", t.messages);

  lint_text(t.diag, state, "STR_X", "\xC3\xB6");
  lint_file_end(t.diag, state);
  EXPECT_EQ(
      "lang/x.txt:7: Warning: file is UTF-8: 1 text holds multi-byte sequences, which the game "
      "shows as two or more Latin-1 characters each; convert it with lexicomp --to-latin1 "
      "lang/x.txt\n",
      t.messages);
}

TEST(LintFile, ByteOrderMarkOnlyAtTheStartAndAlwaysAtLineOne) {
  const struct {
    std::string bytes;
    bool warns;
  } cases[] = {
      {"\xEF\xBB\xBF", true},
      {"\xEF\xBB\xBF##name x\n", true},
      {"", false},
      {"\xEF\xBB", false},
      {"\xEF\xBB\xBE", false},
      {"STR_A:x\n\xEF\xBB\xBF", false},
      {std::string("\0\xEF\xBB\xBF", 4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.bytes));
    LintTest t;
    lint_file_start(t.diag, c.bytes);
    EXPECT_EQ(c.warns ? "lang/x.txt:1: Warning: file starts with a UTF-8 byte-order mark, which "
                        "becomes part of its first line; remove it\n"
                      : "",
              t.messages);
    EXPECT_EQ(7, t.diag.current_line);
  }
}

TEST(LintMasterName, NamesTheHeaderCanCompileAreSilent) {
  const char* names[] = {"STR_A",
                         "_x",
                         "a1",
                         "STR_",
                         "Int",
                         "INT",
                         "final",
                         "override",
                         "import",
                         "main",
                         "and_",
                         "xor_eq2",
                         "LANGUAGE_PACK_IDENTX",
                         "LANGUAGE_PACK",
                         "_Alignas_",
                         "language_pack_version"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    LintTest t;
    lint_master_name(t.diag, name);
    EXPECT_EQ("", t.messages);
  }
}

TEST(LintMasterName, NamesTheHeaderCannotCompileAreReportedOnce) {
  const std::string not_identifier = "' is not a C identifier, so table/strings.h cannot compile\n";
  const std::string keyword = "' is a C or C++ keyword, so table/strings.h cannot compile\n";
  const std::string own =
      "' is a name of table/strings.h itself, so table/strings.h cannot compile\n";
  const struct {
    const char* name;
    const std::string& problem;
  } cases[] = {
      {"", not_identifier},
      {"1ABC", not_identifier},
      {"STR-A", not_identifier},
      {"STR A", not_identifier},
      {"\tSTR_A", not_identifier},
      {"STR_\xF6", not_identifier},
      {"STR_\xC3\xB6", not_identifier},
      {"\xEF\xBB\xBFSTR_A", not_identifier},
      {"int", keyword},
      {"and", keyword},
      {"class", keyword},
      {"bitand", keyword},
      {"xor_eq", keyword},    // the last of the sorted list
      {"_Alignas", keyword},  // the first
      {"_Bool", keyword},
      {"typeof_unqual", keyword},
      {"co_await", keyword},
      {"char8_t", keyword},
      {"restrict", keyword},
      {"LANGUAGE_PACK_IDENT", own},
      {"LANGUAGE_PACK_VERSION", own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LintTest t;
    lint_master_name(t.diag, c.name);
    EXPECT_EQ("lang/x.txt:7: Warning: '" + std::string(c.name) + c.problem, t.messages);
  }
}

TEST(LintCutValue, WarnsOnlyPastTheFieldWithTheCutValue) {
  const struct {
    const char* what;
    const char* value;
    size_t field_size;
    const char* expected;
  } cases[] = {
      {"##gender", "", 8, ""},
      {"##gender", "feminin", 8, ""},
      {"##gender", "feminine", 8,
       "lang/x.txt:7: Warning: ##gender value 'feminine' is longer than 7 bytes and is cut to "
       "'feminin'\n"},
      {"##isocode", "de_DE_traditional", 16,
       "lang/x.txt:7: Warning: ##isocode value 'de_DE_traditional' is longer than 15 bytes and is "
       "cut to 'de_DE_tradition'\n"},
      {"##name", "0123456789012345678901234567890", 32, ""},
      {"##name", "01234567890123456789012345678901", 32,
       "lang/x.txt:7: Warning: ##name value '01234567890123456789012345678901' is longer than 31 "
       "bytes and is cut to '0123456789012345678901234567890'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    LintTest t;
    lint_cut_value(t.diag, c.what, c.value, c.field_size);
    EXPECT_EQ(c.expected, t.messages);
  }
}

}  // namespace
}  // namespace lexicomp

namespace lexicomp {
namespace {

// The name is cut as the reader cuts a definition's: up to the first ':' without the blanks
// before it, the case behind the first '.'.
TEST(IndentedDefinition, TheNameADefinitionLineWouldHave) {
  const struct {
    const char* line;
    const char* name;
    const char* with_case;
  } cases[] = {
      {"  STR_A:Apple", "STR_A", "STR_A"},
      {" \t STR_A.title \t:x", "STR_A", "STR_A.title"},
      {" STR_A:b:c", "STR_A", "STR_A"},
      {" STR_A.x.y:z", "STR_A", "STR_A.x.y"},
      {"  Note: prose", "Note", "Note"},
      {"  no colon here", "", ""},
      {"  :text", "", ""},
      {"  .case:text", "", ""},
      {" ", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string_view with_case;
    EXPECT_EQ(c.name, indented_definition_name(c.line, with_case));
    EXPECT_EQ(c.with_case, with_case);
  }
}

TEST(IndentedDefinition, TheShapeOfAMasterName) {
  for (const char* name : {"STR_A", "_X", "STR_0", "A_B_C9"}) {
    EXPECT_TRUE(looks_like_string_name(name)) << name;
  }
  for (const char* name : {"", "TODO", "Note", "STR_a", "1_A", "STR-A", "STR A", "STR_\xC4"}) {
    EXPECT_FALSE(looks_like_string_name(name)) << name;
  }
}

}  // namespace
}  // namespace lexicomp
