/*
 * Feeds handwritten git blame output to parse_blame_porcelain and compares the lines or the error
 * message it gives. One table holds outputs that read and outputs that must fail with an exact
 * message; a list of malformed headers is added to it before one loop runs them all. A second test
 * cuts a good output at each byte short of its end, to see that a cut gives either whole lines or
 * a message. No git is run, so the inputs can hold what git would not write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/git_history.h"

namespace lexicomp {
namespace {

const std::string A(40, 'a');
const std::string B = "0123456789abcdef0123456789abcdef01234567";
const std::string ZERO(40, '0');

std::string details(int64_t time, const std::string& tz, const std::string& extra = "") {
  return "author Some One\nauthor-mail <one@example.org>\nauthor-time " + std::to_string(time) +
         "\nauthor-tz " + tz + "\ncommitter Some One\ncommitter-mail <one@example.org>\n" +
         "committer-time 1\ncommitter-tz +0000\nsummary a summary\n" + extra +
         "filename lang/de.txt\n";
}

struct Expected {
  bool committed;
  std::string commit;
  int64_t time;
  std::string tz;
};

// An empty `error` marks a case that must read. A failing case leaves `lines` empty, since the
// parser clears them on failure.
struct Case {
  const char* name;
  std::string porcelain;
  std::vector<Expected> lines;  // when it reads
  std::string error;            // when it does not
};

TEST(BlamePorcelain, ReadsLinesAndRejectsWhatIsNotPorcelain) {
  // The header "7 3 1" of B has an original line that differs from its final line: just the final
  // ones have to run 1, 2, 3. The text with a NUL is built with its length, 4, because a plain
  // literal would end at the NUL.
  const std::vector<Case> cases = {
      {"empty file", "", {}, ""},
      {"a commit's details given once, then only its hash",
       A + " 1 1 2\n" + details(1704099600, "+0100", "boundary\n") + "\tone\n" + A + " 2 2\n" +
           "\ttwo\n" + B + " 7 3 1\n" +
           details(1706781600, "-0230", "previous " + A + " lang/de.txt\n") + "\tthree\n" + A +
           " 3 4 1\n\tfour\n",
       {{true, A, 1704099600, "+0100"},
        {true, A, 1704099600, "+0100"},
        {true, B, 1706781600, "-0230"},
        {true, A, 1704099600, "+0100"}},
       ""},
      {"not committed yet",
       ZERO + " 1 1 1\n" + details(1798669715, "+0000") + "\tnew\n",
       {{false, "", 1798669715, "+0000"}},
       ""},
      {"texts of any bytes: none, tabs, NUL, bytes above 0x7f, a carriage return",
       A + " 1 1 4\n" + details(5, "+0000") + "\t\n" + A + " 2 2\n\t\t\tx\t\n" + A + " 3 3\n\t" +
           std::string("\0\xff\xc3\xa9", 4) + "\n" + A + " 4 4\n\tr\r\n",
       {{true, A, 5, "+0000"}, {true, A, 5, "+0000"}, {true, A, 5, "+0000"}, {true, A, 5, "+0000"}},
       ""},
      {"a file name with blanks, a tab and a quote, and fields it does not know",
       A + " 1 1 1\n" + details(5, "+0000", "some-new-field x\n") +
           "filename \"a\\tb \\\"c\\\".txt\"\n\tx\n",
       {{true, A, 5, "+0000"}},
       ""},
      {"a SHA-256 repository's hashes",
       std::string(64, 'c') + " 1 1 1\n" + details(9, "+0000") + "\tx\n",
       {{true, std::string(64, 'c'), 9, "+0000"}},
       ""},
      {"truncated inside the text",
       A + " 1 1 1\n" + details(5, "+0000") + "\tno newline",
       {},
       "unreadable git blame output at its line 12: the output ends inside a line"},
      {"truncated before the text",
       A + " 1 1 1\n" + details(5, "+0000"),
       {},
       "unreadable git blame output at its line 12: the output ends before the line's text"},
      {"truncated inside a header",
       A.substr(0, 20),
       {},
       "unreadable git blame output at its line 1: the output ends inside a line"},
      {"lines out of order",
       A + " 1 1 1\n" + details(5, "+0000") + "\tx\n" + A + " 2 3 1\n\ty\n",
       {},
       "unreadable git blame output at its line 13: line 3 where line 2 was due"},
      {"a line given twice",
       A + " 1 1 1\n" + details(5, "+0000") + "\tx\n" + A + " 1 1 1\n\tx\n",
       {},
       "unreadable git blame output at its line 13: line 1 where line 2 was due"},
      {"first line not 1",
       A + " 1 2 1\n" + details(5, "+0000") + "\tx\n",
       {},
       "unreadable git blame output at its line 1: line 2 where line 1 was due"},
      {"a commit never described",
       A + " 1 1 1\n\tx\n",
       {},
       "unreadable git blame output at its line 1: no author-time for commit " + A},
      {"an author time that is no number",
       A + " 1 1 1\nauthor-time 12x\n\tx\n",
       {},
       "unreadable git blame output at its line 2: an author-time that is not a number"},
      {"a line's history without its text",
       A + " 1 1 1\n" + details(5, "+0000") + A + " 2 2 1\n\tx\n",
       {},
       "unreadable git blame output at its line 12: a line's history without its text"},
      {"not porcelain at all",
       "fatal: no such path 'x' in HEAD\n",
       {},
       "unreadable git blame output at its line 1: no commit and line numbers where a line's "
       "history begins"},
  };
  // The bad hashes have 39 digits, 41 digits, a G or capital letters. The other headers break the
  // numbers: one alone, a zero, a negative, four of them, a doubled blank, a trailing blank and a
  // letter.
  const std::vector<std::string> bad_headers = {A.substr(1) + " 1 1 1",
                                                A + "0 1 1 1",
                                                "G" + A.substr(1) + " 1 1",
                                                A + " 1",
                                                A + " 0 1 1",
                                                A + " 1 -1",
                                                A + " 1 1 1 1",
                                                A + "  1 1",
                                                A + " 1 1 ",
                                                A + " x 1",
                                                std::string(40, 'A') + " 1 1"};
  std::vector<Case> all = cases;
  for (const std::string& header : bad_headers) {
    all.push_back({"a malformed header",
                   header + "\n\tx\n",
                   {},
                   "unreadable git blame output at its line 1: no commit and line numbers where "
                   "a line's history begins"});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    std::vector<BlameLine> lines = {BlameLine{}};  // left over from before: must go
    std::string error;
    bool read = parse_blame_porcelain(c.porcelain, lines, error);
    // The two must agree: true comes with an empty error, false with a message.
    EXPECT_EQ(read, c.error.empty());
    EXPECT_EQ(error, c.error);
    // ASSERT, because the loop below indexes both vectors with the same `i`.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].committed, c.lines[i].committed) << "line " << i + 1;
      EXPECT_EQ(lines[i].commit, c.lines[i].commit) << "line " << i + 1;
      EXPECT_EQ(lines[i].author_time, c.lines[i].time) << "line " << i + 1;
      EXPECT_EQ(lines[i].author_tz, c.lines[i].tz) << "line " << i + 1;
    }
  }
}

// Every cut of a good output reads whole or fails with a message, never past its end.
TEST(BlamePorcelain, EveryTruncationFailsCleanly) {
  const std::string whole = A + " 1 1 2\n" + details(5, "+0000") + "\tone\n" + A + " 2 2\n\ttwo\n";
  // Starts at 1, since an empty output reads as a file of no lines, and stops short of the full
  // size, which would read as two lines.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    std::string part = whole.substr(0, cut);
    std::vector<BlameLine> lines;
    std::string error;
    // Cuts behind a header or a field are at a line end too, but they must fail: the record still
    // lacks its text.
    bool at_line_end = whole[cut - 1] == '\n';
    bool read = parse_blame_porcelain(part, lines, error);
    if (read) {
      // Only a cut right behind a whole first line reads.
      EXPECT_TRUE(at_line_end) << cut;
      EXPECT_EQ(lines.size(), 1u) << cut;
    } else {
      EXPECT_TRUE(error.starts_with("unreadable git blame output at its line ")) << error;
    }
  }
}

}  // namespace
}  // namespace lexicomp
