#include "source/next_word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexicomp {
namespace {

// All words of `text`, each in brackets so empty words show.
std::string words_of(std::string text) {
  std::string out;
  char* cursor = text.data();
  while (char* word = next_word(cursor)) {
    out += '[';
    out += word;
    out += ']';
  }
  // The cursor never passes the text's end.
  EXPECT_LE(cursor, text.data() + text.size());
  return out;
}

TEST(NextWord, BlankTabAndQuotedWords) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"", ""},
      {" \t ", ""},
      {"a", "[a]"},
      {"  a\tb  c ", "[a][b][c]"},
      {"\"two words\" x", "[two words][x]"},
      {"\"\" s", "[][s]"},
      {"\"a\"b", "[a][b]"},  // the next word starts right behind a closing quote
      {"\"unclosed rest", "[unclosed rest]"},
      {"a\"b c", "[a\"b][c]"},  // a quote inside a word is an ordinary byte
      {"\xE9t\xE9 x", "[\xE9t\xE9][x]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.words, words_of(c.text));
  }
}

TEST(NextWord, NoWordLeavesTheCursor) {
  std::string text = "a  ";
  char* cursor = text.data();
  ASSERT_NE(nullptr, next_word(cursor));
  char* after = cursor;
  EXPECT_EQ(nullptr, next_word(cursor));
  EXPECT_EQ(after, cursor);
}

}  // namespace
}  // namespace lexicomp
