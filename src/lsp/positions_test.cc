/*
 * Checks the conversions between UTF-16 columns, characters and byte offsets, then document edits
 * given as protocol ranges and the search for the command a byte lies in. One line of characters
 * from one to four bytes long serves both the column tests and the edits. The expected values are
 * literal offsets, so a change to a sample line means counting its offsets again.
 */
#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>

#include "lsp/documents.h"
#include "lsp/line_parts.h"

namespace lexicomp {
namespace {

// "aé€😀b": 1, 2, 3 and 4 bytes; 1, 1, 1 and 2 UTF-16 units.
const std::string LINE =
    "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
    "b";

TEST(Positions, Utf16ColumnsAndBytesBothWays) {
  struct Case {
    int64_t units;
    size_t byte;
  };
  // Column 4 is inside the surrogate pair: taken to the character's end.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 6}, Case{4, 10}, Case{5, 10},
                 Case{6, 11}, Case{99, 11}}) {
    // Column 3 follows three one-unit characters of 1, 2 and 3 bytes, hence byte 6. Column 99
    // stops at the line's 11 bytes.
    EXPECT_EQ(byte_of_column(LINE, c.units), c.byte) << c.units;
  }
  for (auto [byte, units] :
       {std::pair<size_t, int64_t>{0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}}) {
    EXPECT_EQ(column_of_byte(LINE, byte), units) << byte;
  }
  // Four characters come before 'b', the last of them a surrogate pair: 1 + 1 + 1 + 2 = 5.
  EXPECT_EQ(column_of_character(LINE, 4), 5);
  // The line is 6 units long. Column 6 is the place just after 'b', which still belongs to the
  // line.
  EXPECT_FALSE(beyond_line(LINE, 6));
  EXPECT_TRUE(beyond_line(LINE, 7));
  // A byte that is no UTF-8 counts as one unit, as its replacement character would.
  EXPECT_EQ(column_of_byte("\xFF"
                           "a",
                           2),
            2);
}

TEST(Positions, LinesEndAtLineFeedsWithOrWithoutCarriageReturns) {
  const std::string text = "one\r\ntwo\nthree";
  std::vector<size_t> starts = line_starts(text);
  // The carriage return counts towards the offsets though line_of drops it: "one\r\n" is 5 bytes
  // and "two\n" 4 more, so the third line starts at 9.
  ASSERT_EQ(starts, (std::vector<size_t>{0, 5, 9}));
  EXPECT_EQ(line_of(text, starts, 0), "one");
  EXPECT_EQ(line_of(text, starts, 2), "three");
  EXPECT_EQ(line_of(text, starts, 3), "");
  EXPECT_EQ(offset_of(text, starts, 0, 99), 3u) << "before the carriage return";
  EXPECT_EQ(offset_of(text, starts, 7, 0), text.size());
}

TEST(Documents, IncrementalChangesInUtf16Units) {
  struct Case {
    int64_t l0, c0, l1, c1;
    std::string with;
    std::string after;
  };
  const std::string text = "STR_A :" + LINE + "\nSTR_B :x\n";
  const std::vector<Case> cases = {
      {0, 12, 0, 12, "!", "STR_A :a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!b\nSTR_B :x\n"},
      {0, 8, 0, 10, "",
       "STR_A :a\xF0\x9F\x98\x80"
       "b\nSTR_B :x\n"},
      {0, 7, 1, 7, "", "STR_A :x\n"},
      {1, 8, 1, 8, "\nSTR_C :y", "STR_A :" + LINE + "\nSTR_B :x\nSTR_C :y\n"},
      {5, 0, 9, 0, "end", text + "end"},
      {1, 3, 0, 0, "-", "STR_A :" + LINE + "\nSTR-_B :x\n"},
  };
  for (const Case& c : cases) {
    Document document;
    set_text(document, text);
    replace_range(document, c.l0, c.c0, c.l1, c.c1, c.with);
    EXPECT_EQ(document.text, c.after) << c.l0 << ":" << c.c0 << "-" << c.l1 << ":" << c.c1;
    // An edit must leave the stored line starts equal to those counted afresh, or later positions
    // would resolve to the wrong bytes.
    EXPECT_EQ(document.starts, line_starts(document.text));
  }
}

TEST(LineParts, NamesAndTheCommandAPlaceIsIn) {
  const std::string line = "STR_X.acc :{1:NUM} {P a \"b c\"}{{}{G=f}{}end{BLUE";
  LineParts parts = line_parts(line);
  ASSERT_TRUE(parts.definition);
  EXPECT_EQ(parts.name_end, 9u);
  EXPECT_EQ(parts.base_end, 5u);
  EXPECT_EQ(parts.colon, 10u);
  struct Case {
    size_t at;
    std::string name;  // "-" for none
    int32_t argument;
  };
  // Byte 17 is the first command's '}' and still counts as inside it; byte 18 is just past it.
  // Byte 39 is the '}' of "{}", a command with an empty name. Byte 48 is the line's length, where
  // the unclosed "{BLUE" still holds the cursor. Byte 5 comes before the colon.
  const std::vector<Case> cases = {
      {11, "NUM", 1}, {14, "NUM", 1}, {17, "NUM", 1},   {18, "-", -1},
      {23, "P", -1},  {27, "P", -1},  {31, "{", -1},    {35, "G", -1},
      {39, "", -1},   {41, "-", -1},  {48, "BLUE", -1}, {5, "-", -1},
  };
  for (const Case& c : cases) {
    CommandSpan span;
    bool found = command_at(line, parts, c.at, span);
    SCOPED_TRACE(c.at);
    if (c.name == "-") {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(line.substr(span.name_start, span.name_end - span.name_start), c.name);
    EXPECT_EQ(span.argument, c.argument);
  }
  // A number past every slot stays past them, without overflowing.
  const std::string huge = "S:{99999999999:NUM}";
  // Reading stops once the value reaches 100000: 99999 is still below it, so one more digit makes
  // 999999 and the rest are skipped.
  CommandSpan span;
  ASSERT_TRUE(command_at(huge, line_parts(huge), 5, span));
  EXPECT_GE(span.argument, 100000);
  EXPECT_FALSE(line_parts("# STR_X :y").definition);
  EXPECT_FALSE(line_parts(" STR_X :y").definition);
  EXPECT_FALSE(line_parts("##plural 1").definition);
}

}  // namespace
}  // namespace lexicomp
