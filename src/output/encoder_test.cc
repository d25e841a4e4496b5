/*
 * Checks byte for byte what encode_text appends to put_buffer and which messages it leaves, and
 * tests append_byte, argument_offset and parse_argument_number directly. Encoding fills in a
 * language and takes the signature from a master text; a test then encodes a second text against
 * that signature and compares the buffer as hex. Fallback builds on it for untranslated strings,
 * whose word lists are fitted with a warning where a strict text ends in a fatal report. The table
 * tests build a new fixture for each row, because both the buffer and the messages accumulate.
 */
#include "output/encoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "output/choices.h"
#include "source/next_word.h"
#include "testing/hex.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// The defaults suit most rows: plural form 0 wants two words, and "m f" gives m index 0 and f
// index 1, the bytes that follow 87 in the gender marks.
struct Language {
  int plural_form = 0;
  const char* genders = "m f";  // blank-separated
  bool strict = true;
};

// Encode `text` against the signature of `master`, as the pack writer does for one string.
struct Encoding {
  explicit Encoding(const char* master, const Language& language = {}) {
    t.lang.plural_form = static_cast<uint8_t>(language.plural_form);
    std::string genders = language.genders;
    // Walks a writable copy, as the literal behind language.genders must not be modified. An empty
    // list adds no gender.
    char* cursor = genders.data();
    while (char* g = next_word(cursor)) copy_bounded(t.lang.genders[t.lang.gender_count++], g, 8);
    // "nom" sits in slot 0 but is encoded as 01: {STRING.nom} gives 9d 01 88.
    copy_bounded(t.lang.case_names[0], "nom", 16);
    t.lang.case_count = 1;
    // The language goes in as an argument here, so its genders and cases are filled in first.
    extract_signature(t.diag, t.lang, t.encoder.enc.current_signature, master);
    t.encoder.enc.current_string = "STR_X";
    t.encoder.enc.strict_plural_count = language.strict;
  }
  // Covers just the put_length bytes written; the rest of put_buffer is not initialized.
  std::string bytes() const { return hex(t.encoder.enc.put_buffer, t.encoder.enc.put_length); }
  TestRun t;
};

TEST(EncodeText, Bytes) {
  const std::string items = "69 74 65 6d 69 74 65 6d 73";  // "item" "items"
  // In {0:NUM}{0:NUM} the first number equals current_argument and costs nothing; the counter then
  // stands at 1, so the second needs 8c 00. After two NUMs the counter is 2: {P -2 a b} reaches
  // position 0 and {P +0 a b} position 2, so signed numbers count from the next argument although
  // the default is the last one. In {P 1st 2nd} the leading 1 is read as the number, which leaves
  // the words "st" and "2nd". SETX keeps the low byte: 300 is 0x12c and gives 2c.
  const struct {
    const char* master;
    const char* text;
    Language language;
    std::string bytes;
    const char* messages;
  } cases[] = {
      {"", "", {}, "", ""},
      {"", "a}\x80\xff", {}, "61 7d 80 ff", ""},
      {"", "{}{{}", {}, "0a 7b", ""},
      {"", "{BLUE}", {}, "0f", ""},
      {"",
       "{BLUE x}",
       {},
       "0f",
       "(unknown file):0: Warning: Ignoring trailing letters in command\n"},
      {"",
       "{REV x}",
       {},
       "85 02",
       "(unknown file):0: Warning: Ignoring trailing letters in command\n"},
      {"", "{CENT}{REGISTERED}", {}, "a2 ae", ""},
      {"{CURRCOMPACT}", "{CURRCOMPACT}", {}, "85 00", ""},
      {"",
       "{SETX 10}{SETX 0x10}{SETX 300}{SETX -1}{SETX}",
       {},
       "01 0a 01 10 01 2c 01 ff 01 00",
       ""},
      {"",
       "{SETXY 5 7}{SETXY 5  7}{SETXY 0x5 07}{SETXY 5 }",
       {},
       "02 05 07 02 05 07 02 05 07 02 05 00",
       ""},
      // Consumers take the master's command at their position, and switch where numbered.
      {"{NUM} {STRING}", "{NUM} {STRING}", {}, "8e 20 88", ""},
      {"{NUM} {STRING}", "{1:STRING} {0:NUM}", {}, "8c 01 88 20 8c 00 8e", ""},
      {"{0:NUM}{0:NUM}", "{0:NUM}{0:NUM}", {}, "8e 8c 00 8e", ""},
      {"{STRING2}", "{STRING}", {}, "85 06", ""},
      {"{STRING}", "{STRING.nom}", {}, "9d 01 88", ""},
      {"{NUM}{NUM}{STRING}", "{2:STRING.nom}", {}, "9d 01 8c 02 88", ""},
      {"{STRING2}{2:NUM}", "{2:NUM}", {}, "8c 03 8e", ""},  // an empty position takes one slot
      {"{NUM}", "ab{FOO}{NUM}", {}, "61 62", "(unknown file):0: Error: Undefined command 'FOO'\n"},
      // Plural choices: by default the argument consumed last.
      {"{NUM} {P item items}", "{NUM} {P item items}", {}, "8e 20 8d 00 02 04 05 " + items, ""},
      {"{NUM}{NUM}",
       "{NUM}{NUM}{P 0 a b}{P -2 a b}{P +0 a b}",
       {},
       "8e 8e 8d 00 02 01 01 61 62 8d 00 02 01 01 61 62 8d 02 02 01 01 61 62",
       ""},
      {"{NUM}", "{NUM}{P \"\" s}", {}, "8e 8d 00 02 00 01 73", ""},
      {"{NUM}{NUM}", "{NUM}{P 1st 2nd}", {}, "8e 8d 01 02 02 03 73 74 32 6e 64", ""},
      // Gender marks and gender choices: by default the argument consumed next.
      {"", "{G=f}{G =m}", {}, "87 01 87 00", ""},
      {"{STRING}", "{G le la} {STRING}", {}, "85 0d 00 02 02 02 6c 65 6c 61 20 88", ""},
      {"",
       "{G a b c d e f g h i}",
       {.genders = "1 2 3 4 5 6 7 8"},
       "85 0d 00 08 01 01 01 01 01 01 01 01 61 62 63 64 65 66 67 68",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // encode_text resets current_argument but not put_length, so a shared fixture would carry the
    // bytes of earlier rows along.
    Encoding e(c.master, c.language);
    encode_text(e.t.encoder, c.text);
    EXPECT_EQ(c.bytes, e.bytes());
    // Compared for the quiet rows too, so an unexpected warning fails the test even when the bytes
    // are right.
    EXPECT_EQ(c.messages, e.t.messages);
  }
}

// A master text standing in for a missing translation, encoded while a translation's file is
// read: its warnings are about the string, so they name the string's master line.
struct Fallback : Encoding {
  // The file names differ on purpose: the expected warnings must start with lang/english.txt:7,
  // not with the file being read.
  Fallback(const char* master, Language language) : Encoding(master, not_strict(language)) {
    t.run.building->file = "lang/english.txt";
    t.encoder.enc.current_string_line = 7;
    t.diag.current_file = "lang/xx.txt";
  }
  // Static because it runs before the Encoding base is constructed; the by-value parameter leaves
  // the caller's language unchanged.
  static Language not_strict(Language language) {
    language.strict = false;
    return language;
  }
};

// A master text standing in for a missing translation has its plural list fitted, not refused.
TEST(EncodeText, UntranslatedPluralListsAreFitted) {
  const char* tweak =
      "lang/english.txt:7: Warning: 'STR_X' is untranslated. Tweaking english string to allow "
      "compilation for plural forms\n";
  // Surplus words are dropped and a short list repeats its last word: form 3 wants three words, so
  // "a b" becomes a, b, b, and form 8 wants four, so it becomes a, b, b, b.
  const struct {
    int plural_form;
    const char* text;
    const char* bytes;
  } cases[] = {
      {1, "{NUM}{P a b}", "8e 8d 00 01 01 61"},
      {3, "{NUM}{P a b}", "8e 8d 00 03 01 01 01 61 62 62"},
      {8, "{NUM}{P a b}", "8e 8d 00 04 01 01 01 01 61 62 62 62"},
      {8, "{NUM}{P a b c d e f}", "8e 8d 00 04 01 01 01 01 61 62 63 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plural_form);
    Fallback e("{NUM}", {.plural_form = c.plural_form});
    encode_text(e.t.encoder, c.text);
    EXPECT_EQ(c.bytes, e.bytes());
    EXPECT_EQ(tweak, e.t.messages);
  }
}

// The same for gender choices: a gender the language lacks is left out, a word list is fitted
// to the language's genders. Strict texts keep their fatal reports (FatalReports).
TEST(EncodeText, UntranslatedGenderChoicesAreFitted) {
  const std::string at = "lang/english.txt:7: Warning: 'STR_X' is untranslated. ";
  // Gender lists are fitted the same way: "he she" for three genders gives lengths 02 03 03, that
  // is he, she, she. Without genders one word is kept, and a list that already has just one passes
  // without a warning.
  const struct {
    const char* genders;
    const char* text;
    const char* bytes;
    std::string messages;
  } cases[] = {
      {"m f n", "{G=female}President", "50 72 65 73 69 64 65 6e 74",
       at + "Leaving out english gender 'female', which the language does not have\n"},
      {"m f n", "{G=f}x", "87 01 78", ""},
      {"m f n", "{G he she}", "85 0d 00 03 02 03 03 68 65 73 68 65 73 68 65",
       at + "Fitting english gender list of 2 words to the language's 3 genders\n"},
      {"m", "{G he she}", "85 0d 00 01 02 68 65",
       at + "Fitting english gender list of 2 words to the language's 1 gender\n"},
      {"m f", "{G it}", "85 0d 00 02 02 02 69 74 69 74",
       at + "Fitting english gender list of 1 word to the language's 2 genders\n"},
      {"", "{G he she}", "85 0d 00 01 02 68 65",
       at + "Keeping the first word of english gender list: the language has no genders\n"},
      {"", "{G it}", "85 0d 00 01 02 69 74", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Fallback e("", {.genders = c.genders});
    encode_text(e.t.encoder, c.text);
    EXPECT_EQ(c.bytes, e.bytes());
    EXPECT_EQ(c.messages, e.t.messages);
  }
}

TEST(EncodeText, FatalReports) {
  // Fills positions 0 to 31, so one more {NUM} asks for position 32, which must be refused before
  // by_argument is indexed with it.
  std::string thirty_two_nums;
  for (int i = 0; i < 32; ++i) thirty_two_nums += "{NUM}";
  // {40:NUM} fails in the argument switch, before its master command is looked up. {P item items}
  // ahead of any consumer defaults to position 0 - 1 = -1. 4294967296 must saturate, since cut to
  // 32 bits it would be 0, a valid position. Six plural words are reported as five because reading
  // stops at MAX_PLURAL_WORDS.
  const struct {
    std::string master;
    std::string text;
    Language language;
    const char* message;
  } cases[] = {
      {"", "{SETX 10 }", {}, "SetX param invalid"},
      {"", "{SETX ten}", {}, "SetX param invalid"},
      {"", "{SETXY 5}", {}, "SetXY param invalid"},
      {"", "{SETXY 5,7}", {}, "SetXY param invalid"},
      {"", "{SETXY 5 7 }", {}, "SetXY param invalid"},
      {"", "{SETXY 5\t7}", {}, "SetXY param invalid"},
      {"{NUM}", "{NUM}{COMMA}", {}, "STR_X: No argument exists at position 1"},
      {"{1:NUM}", "{NUM}", {}, "STR_X: No argument exists at position 0"},
      // A case text can run past the 32 positions of its main text's signature.
      {thirty_two_nums, thirty_two_nums + "{NUM}", {}, "STR_X: No argument exists at position 32"},
      {"{NUM}", "{40:NUM}", {}, "invalid argidx 40"},
      {"{NUM}", "{P item items}{NUM}", {}, "invalid argidx -1"},
      {"{NUM}", "{NUM}{P 32 a b}", {}, "invalid argidx 32"},
      {"{NUM}", "{NUM}{P 4294967296 a b}", {}, "invalid argidx 2147483647"},
      {"{NUM}", "{NUM}{P 0}", {}, "STR_X: No plural words"},
      {"{NUM}", "{NUM}{P    }", {}, "STR_X: No plural words"},
      {"{NUM}",
       "{NUM}{P a b}",
       {.plural_form = 1},
       "STR_X: Invalid number of plural forms. Expecting 1, found 2."},
      {"{NUM}",
       "{NUM}{P a b c d e f}",
       {.plural_form = 8},
       "STR_X: Invalid number of plural forms. Expecting 4, found 5."},
      {"", "{G = m}", {}, "G argument ' m' invalid"},
      {"", "{G=n}", {}, "G argument 'n' invalid"},
      {"", "{G le}", {}, "Bad # of arguments for gender command"},
      {"", "{G -1 le la}", {}, "invalid argidx -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Encoding e(c.master.c_str(), c.language);
    EXPECT_THROW(encode_text(e.t.encoder, c.text.c_str()), FatalError);
    // The whole message text is compared, so nothing may be reported before or after the fatal
    // line.
    EXPECT_EQ(std::string("(unknown file):0: FATAL: ") + c.message + "\n", e.t.messages);
  }
}

TEST(AppendByte, TheBufferHoldsExactly4096Bytes) {
  TestRun t;
  // Values above 255 are cut to their low 8 bits, so the pattern repeats every 256 bytes.
  for (int i = 0; i < PUT_BUFFER_SIZE; ++i) append_byte(t.encoder, i);
  EXPECT_EQ(PUT_BUFFER_SIZE, t.encoder.enc.put_length);
  EXPECT_EQ(0xFF, t.encoder.enc.put_buffer[255]);
  EXPECT_THROW(append_byte(t.encoder, 0), FatalError);
  EXPECT_EQ("(unknown file):0: FATAL: Put buffer too small\n", t.messages);
}

TEST(EncodeText, PlainRunsFillTheBufferExactly) {
  Encoding e("");
  std::string full(PUT_BUFFER_SIZE - 1, 'x');
  // 4095 plain bytes plus the single 0a of {} make exactly 4096.
  encode_text(e.t.encoder, (full + "{}").c_str());
  EXPECT_EQ(PUT_BUFFER_SIZE, e.t.encoder.enc.put_length);
  // Without this reset the buffer would still be full and the next text would fail whatever its
  // length. From zero, its 4097 bytes arrive as one run that is one byte too long.
  e.t.encoder.enc.put_length = 0;
  EXPECT_THROW(encode_text(e.t.encoder, (full + "yz").c_str()), FatalError);
  EXPECT_EQ("(unknown file):0: FATAL: Put buffer too small\n", e.t.messages);
}

TEST(ArgumentOffset, SumsTheSlotsOfLowerPositions) {
  // No text is encoded here; the constructor's signature is enough. STRING2 takes two slots,
  // position 1 is empty and counts one, and NUM takes one, which gives offsets 0, 2, 3 and 4.
  Encoding e("{STRING2}{2:NUM}");
  EXPECT_EQ(0, argument_offset(e.t.encoder, 0));
  EXPECT_EQ(2, argument_offset(e.t.encoder, 1));
  EXPECT_EQ(3, argument_offset(e.t.encoder, 2));
  EXPECT_EQ(4, argument_offset(e.t.encoder, 3));
  EXPECT_EQ(32, argument_offset(e.t.encoder, 31));  // 2 + 1 + 1 + 28 empty positions
}

TEST(ParseArgumentNumber, AbsoluteRelativeAndNone) {
  // Base detection follows the prefix, so 0x10 is 16. When no digits follow, the cursor must stay
  // where it was, in front of blanks or a '+' already looked at.
  const struct {
    const char* text;
    bool read;
    int32_t position;  // from 5 on entry
    const char* rest;
  } cases[] = {
      {"3 a", true, 3, " a"},
      {"+1 a", true, 6, " a"},
      {"-1 a", true, 4, " a"},
      {"+0", true, 5, ""},
      {" \t0x10", true, 16, ""},
      {"1st", true, 1, "st"},
      {"a b", false, 5, "a b"},
      {"+a", false, 5, "+a"},
      {"  ", false, 5, "  "},
      // Numbers beyond any position saturate instead of overflowing.
      {"+9223372036854775807", true, INT32_MAX, ""},
      {"-9223372036854775808", true, INT32_MIN, ""},
      {"99999999999999999999", true, INT32_MAX, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    char* cursor = text.data();
    // Starting at 5 tells the modes apart: "3" gives 3, "+1" gives 6, and a text without a number
    // leaves 5.
    int32_t position = 5;
    EXPECT_EQ(c.read, parse_argument_number(cursor, position));
    EXPECT_EQ(c.position, position);
    EXPECT_STREQ(c.rest, cursor);
  }
}

}  // namespace
}  // namespace lexicomp
