#include "pseudo/pseudo_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"
#include "testing/hex.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

TEST(PseudoText, LettersChangeCommandsStay) {
  const struct {
    const char* text;
    const char* pseudo;
  } cases[] = {
      {"", ""},
      {"Hello", "[H\xE9ll\xF6]"},
      {"Cost: {CURRENCY}", "[\xC7\xF6\xDFt: {CURRENCY}~~~]"},
      // Parameters and argument numbers are kept; the words of choices are text.
      {"{1:NUM} {P item items}", "[{1:NUM} {P \xEEt\xE9m \xEEt\xE9m\xDF}~~~~~]"},
      {"{G=f}{G 0 he she}", "[{G=f}{G 0 h\xE9 \xDFh\xE9}~~~~]"},
      {"{SETX 10}Open{}x", "[{SETX 10}\xD6\xFE\xE9\xF1{}x~~~]"},
      {"{STRING.nom} {P \"\" s}", "[{STRING.nom} {P \"\" \xDF}~~~~~]"},
      // Bytes the game would read as codes are not left in plain text.
      {"a\tb\x93", "[\xE5?\xFE?]"},
      {"a\x01\x1f\x80\x9f"
       "b",
       "[\xE5????\xFE]"},
      // A choice behind an argument number is one too; a blank before '=' still makes a
      // gender mark, whose name must stay.
      {"{1:P item items}", "[{1:P \xEEt\xE9m \xEEt\xE9m\xDF}~~~]"},
      {"{G =e}x", "[{G =e}x~]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.pseudo, pseudo_text(c.text));
  }
}

TEST(PseudoPack, SameIdsAndVersionUnderItsOwnNames) {
  TestRun t;
  read_language_text(
      t.run, "lang/english.txt",
      "##name English\n##plural 1\n##case nom\nSTR_A:Hi\nSTR_A.nom:Ho\n##id 3\nSTR_B:\n", true);
  compute_version(t.run);
  const Master& master = finish_master(t.run);
  std::string pack = pseudo_pack_bytes(master, *t.run.options, t.diag);
  EXPECT_EQ("", t.messages);
  ASSERT_EQ(156u + 15 + 3 + 1, pack.size());
  EXPECT_EQ(
      hex(pack.substr(0, 8)),
      "4c 41 4e 47 " + hex(std::string(reinterpret_cast<const char*>(&master.version_hash), 4)));
  EXPECT_EQ("Pseudo", std::string(pack.c_str() + 8));
  EXPECT_EQ("Pseudo", std::string(pack.c_str() + 40));
  EXPECT_EQ("en_XA", std::string(pack.c_str() + 72));
  EXPECT_EQ(1, pack[152]);  // the master's plural form
  // STR_A: its case table with the variant in pseudo form, then the main text; STR_B stays
  // empty; the two ids between are empty.
  EXPECT_EQ("0e 9e 01 01 00 05 5b 48 f6 5d 00 5b 48 ee 5d 00 00 00 00", hex(pack.substr(156)));
}

// 130% of a text near the 4096-byte record limit would not fit its record, and the whole
// pseudo pack would fail; such a text grows less, but every letter and both brackets stay.
TEST(PseudoPack, TextsNearTheRecordLimitStillFit) {
  for (size_t length : {3100, 3200, 3600, 4000, 4094}) {
    SCOPED_TRACE(length);
    TestRun t;
    read_language_text(t.run, "lang/english.txt", "STR_A:" + std::string(length, 'e') + "\n", true);
    compute_version(t.run);
    const Master& master = finish_master(t.run);
    std::string pack;
    EXPECT_NO_THROW(pack = pseudo_pack_bytes(master, *t.run.options, t.diag));
    EXPECT_EQ("", t.messages);
    std::vector<std::string> records = pack_records(pack);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("end", records[1]);
    // A two-byte size prefix, then the text.
    std::string text = pack.substr(PACK_HEADER_SIZE + 2, pack.size() - PACK_HEADER_SIZE - 3);
    EXPECT_LE(text.size(), 4096u);
    std::string letters = "[" + std::string(length, '\xE9');
    ASSERT_EQ(letters, text.substr(0, letters.size()));
    EXPECT_EQ(std::string(text.size() - letters.size() - 1, '~') + "]",
              text.substr(letters.size()));
  }
}

// A record whose master texts leave less room than the padding and brackets need, together or
// alone, still fits: the padding gives way first, then the closing and the opening brackets,
// and the record is filled exactly.
TEST(PseudoPack, ARecordWithoutRoomForItsGrowthGivesWayPaddingFirst) {
  const std::string a(1700, 'a');
  const std::string b(1700, 'b');
  const struct {
    const char* what;
    std::string master;
    std::string main;  // the pseudo main text, or its start when `cases` is set
    std::string cases;
  } cases[] = {
      // 3406 bytes of master record; the two paddings of 508 would need 1020.
      {"a text and its case variant", "##case gen\nSTR_A:" + a + "\nSTR_A.gen:" + b + "\n",
       "[" + std::string(1700, '\xE5') + std::string(178, '~') + "]",
       "[" + std::string(1700, '\xFE') + std::string(508, '~') + "]"},
      {"a text one byte short of the record", "STR_A:" + std::string(4095, 'e') + "\n",
       "[" + std::string(4095, '\xE9'), ""},
      {"a text that fills the record", "STR_A:" + std::string(4096, 'e') + "\n",
       std::string(4096, '\xE9'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun t;
    read_language_text(t.run, "lang/english.txt", c.master, true);
    compute_version(t.run);
    const Master& master = finish_master(t.run);
    std::string pack;
    ASSERT_NO_THROW(pack = pseudo_pack_bytes(master, *t.run.options, t.diag)) << t.messages;
    EXPECT_EQ("", t.messages);
    // A two-byte size prefix of 4096, then the record.
    ASSERT_EQ(PACK_HEADER_SIZE + 2 + 4096 + 1, pack.size());
    EXPECT_EQ("d0 00", hex(pack.substr(PACK_HEADER_SIZE, 2)));
    std::string record = pack.substr(PACK_HEADER_SIZE + 2, 4096);
    if (c.cases.empty()) {
      EXPECT_TRUE(record == c.main);
    } else {
      // The case table: its code and count, the variant's index, size and text with its zero.
      EXPECT_TRUE(record.substr(5, c.cases.size()) == c.cases);
      EXPECT_TRUE(record.substr(6 + c.cases.size()) == c.main);
    }
  }
}

}  // namespace
}  // namespace lexicomp
