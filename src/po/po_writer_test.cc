#include "po/po_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/game_charset.h"
#include "po/po_string.h"

namespace lexicomp {
namespace {

// The field as the UTF-8 writer writes the game text's UTF-8: what the direct writer must give.
std::string via_utf8(std::string_view keyword, std::string_view game) {
  std::string out;
  append_po_field(out, keyword, game_text_as_utf8(game));
  return out;
}

std::string direct(std::string_view keyword, std::string_view game) {
  std::string out = "before\n";
  append_po_game_field(out, keyword, game);
  return out.substr(7);
}

// `count` letters, and `tail` behind them.
std::string letters(size_t count, std::string_view tail = "") {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += static_cast<char>('a' + i % 26);
  return out += tail;
}

TEST(PoWriter, AGameFieldIsTheFieldOfItsTextInUtf8) {
  std::vector<std::string> texts = {
      "",
      "plain",
      "say \"hi\" \\ back",
      "\xA4 5, na\xEFve caf\xE9 \xA0no-break \xFF",
      // A line exactly full, and one column more, behind the longest keyword.
      letters(79 - 10),
      letters(79 - 10 + 1),
      // A word too long for any line, and blanks at and around the last columns of a line.
      letters(300),
      letters(75, " ") + letters(40),
      letters(76, " ") + letters(40),
      letters(77, " ") + letters(40),
      letters(78, " ") + letters(40),
      letters(76, "  ") + letters(90, " x"),
      // Escapes and characters of two and three bytes across a line's end.
      letters(76, "\"\"") + letters(20),
      letters(76, "\\\\") + letters(20),
      letters(75, "\xE9\xA4\xE9") + letters(20),
  };
  // Every code, in its escape of five columns, and one at each place across a line's end.
  std::string codes;
  for (int c = 0; c < 0xA0; ++c) {
    if (is_game_code(static_cast<unsigned char>(c))) codes += static_cast<char>(c);
  }
  texts.push_back(codes);
  for (size_t at = 68; at < 82; ++at) {
    texts.push_back(letters(at) + "\x8D" + letters(30));
    texts.push_back(letters(at) + " \x01\x9F " + letters(100));
  }
  for (const std::string& text : texts) {
    for (const char* keyword : {"msgctxt", "msgid", "msgstr"}) {
      SCOPED_TRACE(std::string(keyword) + " of " + game_text_as_utf8(text));
      EXPECT_EQ(via_utf8(keyword, text), direct(keyword, text));
    }
  }
}

// Texts made up of what wraps differently: blanks, escapes, codes, characters of several bytes.
TEST(PoWriter, AGameFieldIsTheFieldOfItsTextInUtf8ForManyMadeUpTexts) {
  const std::string pieces[] = {"a",  "word", " ",    "  ",   "\"",    "\\",   "\x8D",
                                "\n", "\xA4", "\xE9", "\x01", "{NUM}", "\x7F", "\xA0"};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t count = next() % 160;
    for (size_t i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
    SCOPED_TRACE(game_text_as_utf8(text));
    ASSERT_EQ(via_utf8("msgstr", text), direct("msgstr", text));
  }
}

}  // namespace
}  // namespace lexicomp
