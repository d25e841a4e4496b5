/*
 * Checks the PO reader on literal files and the writer through the reader. The small cases pin
 * down entries, faults and positions exactly, and the writer's output is measured line by line
 * before it is read back. Generated files of 2 MB and more are read both whole and in parts, and
 * the two results are compared as one string each. A PoFile may hold views of its input, so the
 * bytes stand in a variable, table or literal that outlives the reading.
 */
#include "po/po_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/worker_pool.h"
#include "po/po_string.h"
#include "po/po_writer.h"

namespace lexicomp {
namespace {

TEST(PoReader, ReadsEntriesWithTheirFieldsAndSkipsObsoleteOnes) {
  const std::string bytes =
      "# translator\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Content-Type: text/plain; charset=utf-8\\n\"\n"
      "\n"
      "#. note\n"
      "#: lang/english.txt:3\n"
      "#, c-format, fuzzy\n"
      "#| msgid \"old\"\n"
      "msgctxt \"STR_A\"\n"
      "msgid \"\"\n"
      "\"Apple \"\n"
      "\"pie\"\n"
      "msgstr \"Apfel\\tkuchen \\\"\\\\\\x41\\101\\n\"\r\n"
      "\n"
      "#, fuzzy\n"
      "#~ msgctxt \"STR_GONE\"\n"
      "#~ msgid \"x\"\n"
      "#~ msgstr \"y\"\n"
      "\n"
      "msgctxt \"STR_B.gen\"\n"
      "msgid \"b\"\n"
      "msgstr \"\"\n";
  PoFile file = read_po(bytes);
  // The message is evaluated only when the assertion fails, so faults[0] is not touched while the
  // list is empty.
  ASSERT_TRUE(file.faults.empty()) << file.faults[0].message;
  EXPECT_TRUE(file.has_header);
  ASSERT_EQ(2u, file.entries.size());
  const PoEntry& a = file.entries[0];
  EXPECT_EQ("STR_A", a.context.text);
  EXPECT_EQ("Apple pie", a.id.text);
  // The escapes \x41 and \101 both give 65, the letter A, once in hexadecimal and once in octal.
  EXPECT_EQ("Apfel\tkuchen \"\\AA\n", a.str.text);
  EXPECT_TRUE(a.fuzzy);
  // The entry starts at its note, the sixth line of the text, not at its msgctxt four lines
  // further down.
  EXPECT_EQ(6, a.line);
  EXPECT_EQ(14, a.str.line);
  const PoEntry& b = file.entries[1];
  EXPECT_EQ("STR_B.gen", b.context.text);
  EXPECT_FALSE(b.fuzzy);  // the flag above the obsolete entry was its own
  EXPECT_EQ("", b.str.text);
}

// Columns count characters from 1: in msgid "a\qb" the opening quote is column 7 and the backslash
// column 9. The case with é expects column 9 too, although that letter takes two bytes. An
// unterminated string is placed at its opening quote, and column 0 stands for a fault of the whole
// line.
TEST(PoReader, NamesTheFirstFaultAtItsLineAndColumn) {
  const struct {
    const char* bytes;
    int32_t line;
    int32_t column;
    const char* message;
  } cases[] = {
      {"msgctxt \"A\"\nmsgid \"x\nmsgstr \"\"\n", 2, 7, "unterminated string"},
      {"msgid \"a\\qb\"\nmsgstr \"\"\n", 1, 9, "unknown escape sequence '\\q'"},
      {"msgid \"a\\x\"\nmsgstr \"\"\n", 1, 9, "'\\x' without a hexadecimal digit"},
      {"msgid \"a\\\"\nmsgstr \"\"\n", 1, 7, "unterminated string"},
      {"msgstr \"x\"\n", 1, 1, "'msgstr' before 'msgid'"},
      {"msgctxt \"A\"\nmsgctxt \"B\"\n", 2, 1, "'msgctxt' after the entry's 'msgctxt' or 'msgid'"},
      {"msgid \"a\"\nmsgid \"b\"\n", 2, 1, "a second 'msgid' before 'msgstr'"},
      {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", 3, 1, "a second 'msgstr'"},
      {"msgid \"a\"\n", 1, 0, "'msgid' without 'msgstr'"},
      {"msgid \"a\" x\nmsgstr \"\"\n", 1, 11, "text after the closing quote"},
      {"\"a\"\n", 1, 1, "a string without a keyword"},
      {"msgid\nmsgstr \"\"\n", 1, 6, "'msgid' needs a quoted string"},
      {"msgfoo \"a\"\n", 1, 1, "unknown keyword 'msgfoo'"},
      {"hello\n", 1, 1, "a line that is no keyword, string or comment"},
      {"msgid \"a\"\n# note\nmsgstr \"\"\n", 2, 1,
       "a comment inside an entry, before its 'msgstr'"},
      {"msgid \"a\"\nmsgstr[0] \"\"\n", 2, 1, "'msgstr[N]' in an entry without 'msgid_plural'"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n", 2, 0,
       "charset 'ISO-8859-1' is not read here: lexicomp reads PO files in UTF-8"},
      {"msgid \"é\\z\"\nmsgstr \"\"\n", 1, 9, "unknown escape sequence '\\z'"},
  };
  for (const auto& c : cases) {
    PoFile file = read_po(c.bytes);
    // An assertion, not an expectation, because the lines below index faults[0].
    ASSERT_EQ(1u, file.faults.size()) << c.bytes;
    EXPECT_EQ(c.line, file.faults[0].line) << c.bytes;
    EXPECT_EQ(c.column, file.faults[0].column) << c.bytes;
    EXPECT_EQ(c.message, file.faults[0].message) << c.bytes;
  }
}

TEST(PoReader, LocatesEachByteOfAContinuedStringInTheFile) {
  const std::string bytes = "msgid \"a\"\nmsgstr \"\\tü\"\n  \"xy\"\n";
  PoFile file = read_po(bytes);
  ASSERT_TRUE(file.faults.empty());
  const PoField& str = file.entries[0].str;
  ASSERT_EQ("\tüxy", str.text);
  const struct {
    size_t offset;
    int32_t line;
    int32_t column;
  } cases[] = {{0, 2, 9}, {1, 2, 11}, {2, 2, 11}, {3, 3, 4}, {4, 3, 5}};
  for (const auto& c : cases) {
    PoFault place = po_position(bytes, file, str, c.offset);
    EXPECT_EQ(c.line, place.line) << c.offset;
    EXPECT_EQ(c.column, place.column) << c.offset;
  }
}

TEST(PoWriter, WrapsLongTextsAfterBlanksAndReadsBackTheSame) {
  // The text mixes what must survive the round trip: quotes, a backslash, a tab, a control byte
  // and a letter of two bytes. The blank after \x01 also ends that C++ escape, which would
  // otherwise take the b of "byte" as a hexadecimal digit.
  const std::string long_text =
      "A text long enough to be continued over several lines, with \"quotes\", a back\\slash, "
      "a tab\t, a control \x01 byte and ümlauts, which gettext breaks after its blanks.";
  std::vector<PoOutEntry> entries(2);
  entries[0].context = "STR_LONG";
  entries[0].id = long_text;
  entries[0].str = long_text;
  entries[0].has_previous = true;
  entries[0].previous = long_text;
  // The empty note must come out as a bare "#." without a trailing blank.
  entries[0].notes = {"a note", ""};
  entries[1].context = "STR_SHORT";
  entries[1].id = "short";
  std::string text = po_file_text({{"Content-Type", "text/plain; charset=UTF-8"}}, entries);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    size_t columns = 0;
    // Continuation bytes of UTF-8 are left out, so ü counts as one column.
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 82u) << line;  // 79 and a "#| " in front
    start = end + 1;
  }
  // A text too long for the keyword's line leaves an empty string there and starts on the next
  // one; the previous msgid does the same behind its "#| ".
  EXPECT_NE(std::string::npos, text.find("msgid \"\"\n\"A text long enough"));
  EXPECT_NE(std::string::npos, text.find("#| msgid \"\"\n#| \"A text"));
  EXPECT_NE(std::string::npos, text.find("#. a note\n#.\n"));
  PoFile file = read_po(text);
  ASSERT_TRUE(file.faults.empty()) << file.faults[0].message;
  // The header that the writer puts in front is kept apart by the reader, so only the two entries
  // count.
  ASSERT_EQ(2u, file.entries.size());
  EXPECT_EQ(long_text, file.entries[0].id.text);
  EXPECT_EQ(long_text, file.entries[0].str.text);
  EXPECT_EQ("short", file.entries[1].id.text);
}

// What a reading found, field by field, to compare two readings of one file.
std::string described(const PoFile& file) {
  std::string out = file.has_header ? "header " + std::string(file.header.str.text) + "\n" : "";
  // A field becomes [line text first+count], or [-] when absent, so a missing msgctxt differs from
  // an empty one. The piece indices are included because a reading in parts must number its
  // strings as the whole file does.
  auto field = [&](const PoField& f) {
    out += f.present ? "[" + std::to_string(f.line) + " " + std::string(f.text) + " " +
                           std::to_string(f.first_piece) + "+" + std::to_string(f.piece_count) + "]"
                     : "[-]";
  };
  for (const PoEntry& entry : file.entries) {
    out += std::to_string(entry.line) + (entry.fuzzy ? " fuzzy" : "") +
           (entry.plural ? " plural" : "");
    field(entry.context);
    field(entry.id);
    field(entry.str);
    out += "\n";
  }
  // Lines and offsets of the pieces count from the start of the file, so a part that kept its own
  // counting would show here.
  for (const PoPiece& piece : file.pieces) {
    out += std::to_string(piece.line) + ":" + std::to_string(piece.start) + "+" +
           std::to_string(piece.size) + " ";
  }
  for (const PoFault& fault : file.faults) {
    out += "\n" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + " " +
           fault.message;
  }
  return out;
}

// Read in parts, a file gives what it gives read whole, wherever its parts would start: also
// where a start would cut an entry, a comment above one or a header not yet read, or a fault.
TEST(PoReader, ReadInPartsItReadsWhatItReadsWhole) {
  // Entries between which `gap` stands, of about 2 MB in all: parts of every reading.
  auto entries = [](const std::string& gap, const std::string& inside) {
    std::string out;
    // The entries vary by index: every third is fuzzy, and every fourth has a msgstr of three
    // strings, the first empty. The quoted word in each msgid needs decoding, so those texts
    // cannot be plain views of the file.
    for (int i = 0; out.size() < (2u << 20); ++i) {
      std::string n = std::to_string(i);
      out += "#. note " + n + "\n#: lang/english.txt:" + n + "\n";
      if (i % 3 == 0) out += "#, fuzzy\n";
      out += "msgctxt \"STR_" + n + "\"\nmsgid \"text " + n + " \\\"quoted\\\"\"\n" + inside;
      out += i % 4 == 0 ? "msgstr \"\"\n\"continued \"\n\"over lines\\n\"\n"
                        : "msgstr \"Text " + n + "\"\n";
      out += gap;
    }
    return out;
  };
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  std::string obsolete;
  while (obsolete.size() < (1u << 20)) obsolete += "#~ msgid \"old\"\n#~ msgstr \"\"\n\n";
  std::string late_fault = header + entries("\n", "");
  // The insertion point is 100 bytes before the end, wherever that falls in an entry. Only
  // agreement with the whole reading is checked, so the exact fault does not matter.
  late_fault.insert(late_fault.size() - 100, "msgid \"\\q\"\n");
  std::string middle_fault = header + entries("\n", "");
  // Seven bytes replace seven, so the file keeps its length and only this keyword becomes unknown.
  // The 7000 entries before it, numbered from 0, are still read.
  middle_fault.replace(middle_fault.find("msgctxt \"STR_7000\""), 7, "msgfoo ");
  std::string crlf;
  for (char c : header + entries("\n", "")) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const struct {
    const char* what;
    std::string bytes;
    bool in_parts;  // the parts' readings are taken as they are
  } cases[] = {
      {"a file as lexicomp writes it", header + entries("\n", ""), true},
      {"no header", entries("\n", ""), true},
      {"line ends of CR LF", crlf, false},
      {"obsolete entries between", header + entries("\n#, fuzzy\n#~ msgid \"gone\"\n\n", ""), true},
      {"an empty line inside each entry", header + entries("\n", "\n"), false},
      {"a comment and an empty line above each entry", header + entries("# above\n\n", ""), false},
      {"the header behind a part of obsolete entries", obsolete + header + entries("\n", ""),
       false},
      {"a fault in the last part", late_fault, false},
      {"a fault in a middle part", middle_fault, false},
  };
  WorkerPool pool(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PoFile whole = read_po(c.bytes);
    const PoFile parts = read_po(c.bytes, &pool, 4);
    // Filled part_texts show that the parts' readings were kept. The cases marked false expect
    // none, yet their result must still equal the whole reading.
    EXPECT_EQ(c.in_parts, !parts.part_texts.empty());
    EXPECT_EQ(described(whole), described(parts));
    // Guards against a comparison that passes because both readings stopped early with almost
    // nothing in them.
    EXPECT_LT(1000u, whole.entries.size());
  }
}

}  // namespace
}  // namespace lexicomp
