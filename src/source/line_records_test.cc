#include "source/line_records.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "base/worker_pool.h"

namespace lexicomp {
namespace {

// What a record says of its line, in the buffer its scan cut up: "start|line|name|case|text"
// with '-' for what the line lacks, then the hash's or the entry's.
std::string shown(const LineRecord& r, char* base, bool master) {
  const char* line = base + r.start;
  std::string out = std::to_string(r.start) + "|" + line + "|";
  if (r.text == 0) return out + "-";
  out += std::string(line, r.name_size) + "|" + (r.case_name != 0 ? line + r.case_name : "-") +
         "|" + (line + r.text);
  if (master) return out + (r.hash == index_hash(line) ? "" : " (bad hash)");
  return out + (r.entry != nullptr ? " =" + std::to_string(r.entry->id) : " =none");
}

// The records of `text` scanned in `pieces` pieces (against `table` unless null), shown, and
// the bytes the scan left.
std::string scan(const std::string& text, size_t pieces, const StringTable* table) {
  std::string bytes = text;  // a std::string has its zero behind its end
  char* base = bytes.data();
  char* end = base + bytes.size();
  std::vector<char*> cuts = cut_at_line_ends(base, end, pieces);
  EXPECT_EQ(pieces + 1, cuts.size());
  EXPECT_EQ(base, cuts.front());
  EXPECT_EQ(end, cuts.back());
  for (size_t k = 1; k < cuts.size(); ++k) {
    EXPECT_LE(cuts[k - 1], cuts[k]);
    // Every piece starts at a line's start: the file's, or behind a line feed.
    if (cuts[k] != base && cuts[k] != end) {
      EXPECT_EQ('\n', cuts[k][-1]) << k;
    }
  }
  LineRecords records;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    LineScanner scanner(table, nullptr);
    scan_piece(scanner, base, cuts[k], cuts[k + 1], records);
  }
  std::string out;
  for (const LineRecord& r : records) out += shown(r, base, table == nullptr) + "\n";
  return out + "bytes " + std::string(bytes.data(), bytes.size());
}

TEST(ScanLines, CutsEachKindOfLine) {
  const struct {
    const char* what;
    std::string text;
    const char* lines;
  } cases[] = {
      {"empty file", "", ""},
      {"definitions, trimmed at the name's and the line's end",
       "STR_A \t :  a: b  \nB:\n\tT:x\n:e\n",
       "0|STR_A|STR_A|-|  a: b\n18|B|B|-|\n21|\tT|\tT|-|x\n26|||-|e\n"},
      {"the first dot splits off the case name", "A.gen.x:t\nB.:u\n", "0|A|A|gen.x|t\n10|B|B||u\n"},
      {"comments, pragmas, indented and blank lines have no text",
       "# c\n##case nom\n### x\n  I:n\n; s\n\n",
       "0|# c|-\n4|##case nom|-\n15|### x|-\n21|  I:n|-\n27|; s|-\n31||-\n"},
      {"no colon", "NOPE here\n", "0|NOPE here|-\n"},
      {"CRLF line ends and trailing blanks", "A:a \r\nB:b\r\r\n", "0|A|A|-|a\n6|B|B|-|b\n"},
      {"no final line feed", "A:a\nB:b", "0|A|A|-|a\n4|B|B|-|b\n"},
      {"a zero byte ends the content", std::string("A:a\0rest\nB\0:b\n", 14), "0|A|A|-|a\n9|B|-\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = scan(c.text, 1, nullptr);
    EXPECT_EQ(c.lines, got.substr(0, got.rfind("bytes ")));
  }
}

// However a file is cut, at most at every byte (so that a piece starts at every line, of
// every kind, and inside every one), its pieces give the lines and bytes of one piece.
TEST(ScanLines, AnyPiecesGiveTheLinesOfOne) {
  const std::string texts[] = {
      "",
      "A:a\n",
      "A:a\nB:b",
      "A:a\r\n\r\nB.x:b \r\n;c\r\n",
      "##plural 2\n# c\n### x\n  I:n\nNOPE\n\nA.gen:g\n\tT:x\n:e\nB:b\n",
      std::string("A:a\0rest\nB\0:b\nC:c\n", 19),
      "A:" + std::string(300, 'x') + "\nB:b\nC:" + std::string(50, 'y'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::string one = scan(text, 1, nullptr);
    for (size_t pieces = 2; pieces <= text.size() + 2; ++pieces) {
      ASSERT_EQ(one, scan(text, pieces, nullptr)) << pieces << " pieces";
    }
  }
}

// A line longer than a piece takes it whole: the pieces that would start inside it are empty.
TEST(CutAtLineEnds, ALineLongerThanAPieceLeavesPiecesEmpty) {
  std::string text = "A:" + std::string(998, 'x') + "\nB:b\nC:c\n";
  char* base = text.data();
  char* end = base + text.size();
  std::vector<char*> cuts = cut_at_line_ends(base, end, 4);
  ASSERT_EQ(5u, cuts.size());
  // The targets 252, 504 and 756 all lie in the first line: each moves behind its line feed.
  EXPECT_EQ(1001, cuts[1] - base);
  EXPECT_EQ(1001, cuts[2] - base);
  EXPECT_EQ(1001, cuts[3] - base);
  EXPECT_EQ(end, cuts[4]);
  // A cut that lands on a line's start stays there.
  std::string lines = "AB\nCD\nEF\nGH\n";
  std::vector<char*> even = cut_at_line_ends(lines.data(), lines.data() + lines.size(), 4);
  EXPECT_EQ(
      (std::vector<long>{0, 3, 6, 9, 12}),
      (std::vector<long>{even[0] - lines.data(), even[1] - lines.data(), even[2] - lines.data(),
                         even[3] - lines.data(), even[4] - lines.data()}));
}

// A translation's names are found in its master's table in any piece, whether the name before
// is beside it or not; case lines find their base name, and a name the master lacks none.
TEST(ScanLines, TranslationNamesAreFoundInEveryPiece) {
  StringTable table;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("S" + std::to_string(i));
  for (int i = 0; i < 40; ++i) add_string(table, static_cast<uint32_t>(i), names[i].c_str());
  const std::string text = "S0:a\nS0.acc:b\nS1:c\nS39:d\nS:e\nS50:f\nS5:g\nNOPE\nS38:h\nS2:i\n";
  const std::string one = scan(text, 1, &table);
  EXPECT_EQ(
      "0|S0|S0|-|a =0\n5|S0|S0|acc|b =0\n14|S1|S1|-|c =1\n19|S39|S39|-|d =39\n"
      "25|S|S|-|e =none\n29|S50|S50|-|f =none\n35|S5|S5|-|g =5\n40|NOPE|-\n"
      "45|S38|S38|-|h =38\n51|S2|S2|-|i =2\n",
      one.substr(0, one.rfind("bytes ")));
  for (size_t pieces = 2; pieces <= text.size() + 2; ++pieces) {
    ASSERT_EQ(one, scan(text, pieces, &table)) << pieces << " pieces";
  }
}

// Each piece is scanned once, by a helper or by the thread that waits for it, and the records
// come in file order whoever scanned them: on a pool of several threads, on a pool with fewer
// threads than pieces, and with no helper at all.
TEST(PieceRecords, EachPieceOnceWhoeverScansIt) {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += "S" + std::to_string(i) + (i % 7 == 0 ? ".c:x\r\n" : ":text\n");
    if (i % 500 == 0) text += "# comment\n\nNOPE\n";
  }
  const std::string one = scan(text, 1, nullptr);
  for (int32_t helpers : {0, 1, 3, 15}) {
    SCOPED_TRACE(helpers);
    WorkerPool workers(helpers);
    for (size_t pieces : {2, 5, 16}) {
      SCOPED_TRACE(pieces);
      std::string bytes = text;
      char* base = bytes.data();
      PieceRecords scans(base, base + bytes.size(), pieces, nullptr, nullptr);
      std::string got;
      std::vector<std::exception_ptr> failures =
          run_parts(helpers == 0 ? nullptr : &workers, pieces, [&](size_t part) {
            if (part != 0) {
              scans.scan_untaken();
              return;
            }
            for (size_t k = 0; k < pieces; ++k) {
              for (const LineRecord& r : scans.wait_for(k)) got += shown(r, base, true) + "\n";
            }
          });
      EXPECT_EQ(pieces, failures.size());
      EXPECT_EQ(failures.size(), first_failure(failures));
      EXPECT_EQ(one, got + "bytes " + bytes);
    }
  }
}

TEST(LineContent, RemovesOnlyLineEndsAndBlanks) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"a \r\n", "a"}, {" \n\r ", ""}, {"a\t ", "a\t"}, {"a\tb", "a\tb"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, line_content(c.in));
  }
}

}  // namespace
}  // namespace lexicomp
