#include "base/game_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "testing/hex.h"

namespace lexicomp {
namespace {

TEST(GameCharset, EveryByteToUtf8) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const unsigned char byte = static_cast<unsigned char>(b);
    const std::string shown = game_text_as_utf8(std::string(1, static_cast<char>(b)));
    const bool code = b < 0x20 || (b >= 0x7F && b < 0xA0);
    EXPECT_EQ(code, is_game_code(byte));
    EXPECT_EQ(code, game_character(byte).empty());
    if (code) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      EXPECT_EQ(escape, shown);
      continue;
    }
    CodePoint c = decode_utf8(shown);
    ASSERT_EQ(shown.size(), c.length) << hex(shown);
    EXPECT_EQ(b == 0xA4 ? U'\u20AC' : static_cast<char32_t>(b), c.value);
    EXPECT_EQ(shown, game_character(byte));
    // Back again to the same byte.
    GameTextFromUtf8 back = game_text_from_utf8(shown);
    EXPECT_TRUE(back.utf8);
    EXPECT_TRUE(back.foreign.empty());
    EXPECT_EQ(std::string(1, static_cast<char>(b)), back.bytes);
  }
  EXPECT_EQ(
      "STR_\xc3\x9c"
      "BER \xe2\x82\xac 5\\x09\\x7F\\x9F",
      game_text_as_utf8("STR_\xdc"
                        "BER \xa4 5\x09\x7f\x9f"));
}

TEST(GameCharset, FromUtf8WithStandIns) {
  const struct {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \xa4"},
      {"\xe2\x80\x98q\xe2\x80\x99 \xe2\x80\x9a\xe2\x80\x9b", "'q' ''"},      // ‘ ’ ‚ ‛
      {"\xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\x9e\xe2\x80\x9f", "\"q\" \"\""},  // “ ” „ ‟
      {"a\xe2\x80\x93z\xe2\x80\x94\xe2\x80\x90\xe2\x80\x91\xe2\x80\x92\xe2\x80\x95\xe2\x88\x92",
       "a-z------"},  // – — ‐ ‑ ‒ ― −
      {"wait\xe2\x80\xa6", "wait..."},
      {"10\xe2\x80\xafkm 1\xe2\x80\x87"
       "2 \xc2\xa0",
       "10\xa0km 1\xa0"
       "2 \xa0"},
      // ASCII controls are the file's own bytes and stay.
      {"a\tb\r\n\x01", "a\tb\r\n\x01"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    GameTextFromUtf8 out = game_text_from_utf8(c.utf8);
    EXPECT_TRUE(out.utf8);
    EXPECT_EQ(0, out.without_stand_in);
    EXPECT_EQ(hex(c.bytes), hex(out.bytes));
  }
}

TEST(GameCharset, ForeignCharactersAtTheirLineAndColumn) {
  // Columns count characters, not bytes; each foreign character is listed, with its stand-in
  // or without one. The currency sign and C1 controls have no place: 0xA4 is the euro sign
  // and 0x80-0x9F are codes.
  GameTextFromUtf8 out = game_text_from_utf8(
      "\xc3\xa9\xe2\x80\x99x\n"
      "ok \xe2\x9c\x93 \xc2\xa4\n"
      "\xc2\x85\xef\xbb\xbf\xf0\x9f\x98\x80");
  ASSERT_TRUE(out.utf8);
  const struct {
    int32_t line;
    int32_t column;
    char32_t code_point;
    const char* stand_in;
  } expected[] = {
      {1, 2, U'\u2019', "'"}, {2, 4, U'\u2713', ""}, {2, 6, U'\u00A4', ""},
      {3, 1, U'\u0085', ""},  {3, 2, U'\uFEFF', ""}, {3, 3, U'\U0001F600', ""},
  };
  ASSERT_EQ(std::size(expected), out.foreign.size());
  for (size_t i = 0; i < out.foreign.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].line, out.foreign[i].line);
    EXPECT_EQ(expected[i].column, out.foreign[i].column);
    EXPECT_EQ(expected[i].code_point, out.foreign[i].code_point);
    EXPECT_EQ(expected[i].stand_in, out.foreign[i].stand_in);
  }
  EXPECT_EQ(5, out.without_stand_in);
}

TEST(GameCharset, ALatin1ViewGivesBackTheBytesItWasReadFrom) {
  // An editor that reads a language file as Latin-1 shows its code bytes as C1 controls and its
  // euro sign as the currency sign; taken in, every byte of the set comes back as it was.
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string shown;
  for (unsigned char byte : all) {
    if (byte < 0x80) {
      shown += static_cast<char>(byte);
    } else {
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  GameTextFromUtf8 view = game_text_from_utf8(shown, true);
  EXPECT_EQ(view.bytes, all);
  EXPECT_TRUE(view.foreign.empty());
  // The euro sign and the stand-ins are taken as ever; other characters are still foreign.
  view = game_text_from_utf8("\xe2\x82\xac\xe2\x80\x99\xe2\x9c\x93", true);
  EXPECT_EQ(view.bytes, "\xA4'");
  ASSERT_EQ(view.foreign.size(), 2u);
  EXPECT_EQ(view.without_stand_in, 1);
}

TEST(GameCharset, NotUtf8SaysWhereItsFirstStrayByteIs) {
  const struct {
    const char* bytes;
    int32_t line;
    int32_t column;
    unsigned char byte;
  } cases[] = {
      {"caf\xe9", 1, 4, 0xE9},
      {"\xe2\x80\x99\n\xc3\xa9\xc3", 2, 2, 0xC3},  // cut short by the end
      {"a\n\nb\xc0\xaf", 3, 2, 0xC0},              // overlong
      {"\xed\xa0\x80", 1, 1, 0xED},                // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.bytes));
    GameTextFromUtf8 out = game_text_from_utf8(c.bytes);
    EXPECT_FALSE(out.utf8);
    EXPECT_EQ(c.line, out.stray_line);
    EXPECT_EQ(c.column, out.stray_column);
    EXPECT_EQ(c.byte, out.stray_byte);
    EXPECT_EQ("", out.bytes);
    EXPECT_TRUE(out.foreign.empty());
  }
}

TEST(GameCharset, DescribesCharactersAndHidesInvisibleOnes) {
  EXPECT_EQ("'\xe2\x9c\x93' (U+2713)", describe_character(U'\u2713'));
  EXPECT_EQ("'\xc2\xa4' (U+00A4)", describe_character(U'\u00A4'));
  EXPECT_EQ("'\xf0\x9f\x98\x80' (U+1F600)", describe_character(U'\U0001F600'));
  EXPECT_EQ("'\xd0\x96' (U+0416)", describe_character(U'\u0416'));
  EXPECT_EQ("the invisible character U+0085", describe_character(U'\u0085'));
  EXPECT_EQ("the invisible character U+202E", describe_character(U'\u202E'));
  EXPECT_EQ("the invisible character U+FEFF", describe_character(U'\uFEFF'));
  EXPECT_EQ("the invisible character U+200B", describe_character(U'\u200B'));
}

TEST(GameCharset, FileNamesInUtf8StayAndOthersAreReadInTheGameSet) {
  EXPECT_EQ(
      "lang/fran\xc3\xa7"
      "ais.txt",
      file_name_as_utf8("lang/fran\xc3\xa7"
                        "ais.txt"));
  EXPECT_EQ(
      "lang/fran\xc3\xa7"
      "ais.txt",
      file_name_as_utf8("lang/fran\xe7"
                        "ais.txt"));
  EXPECT_EQ("lang/\xe2\x82\xac.txt", file_name_as_utf8("lang/\xa4.txt"));
  // A C1 control in UTF-8 is no name a terminal shows: read byte by byte.
  EXPECT_EQ("lang/\xc3\x82\\x85.txt", file_name_as_utf8("lang/\xc2\x85.txt"));
  EXPECT_EQ("a\\x0Ab", file_name_as_utf8("a\nb"));
}

}  // namespace
}  // namespace lexicomp
