/*
 * Reads small language texts from memory, and a few files, and compares what they leave in a run:
 * the master table, the translation records, the language properties and the messages. Many tests
 * go through read_master, which reads a text as the master and returns its table written out by
 * dump, so one string comparison covers ids, line numbers, texts and case variants. A test of
 * translated strings reads a second text into the same run after the master, since names are
 * looked up in the master's table. Rows of a table-driven test each get a fresh TestRun, so ids,
 * cases and messages do not carry over.
 */
#include "source/language_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/version_hash.h"
#include "testing/process.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// One line per used slot: "id name@line=text" and its case variants in list order.
std::string dump(const StringTable& table) {
  std::string out;
  // Slots are walked by id, so the result is in id order and not in the order of the definitions:
  // a string defined last under "##id 7" comes before one at 8.
  for (uint32_t id = 0; id < SLOT_COUNT; ++id) {
    const StringEntry* e = table.slots[id];
    if (e == nullptr) continue;
    char head[32];
    std::snprintf(head, sizeof head, "0x%X ", id);
    out += std::string(head) + e->name + "@" + std::to_string(e->line) + "=" + e->master_text;
    for (const CaseVariant& v : e->master_cases) {
      out +=
          " [" + std::to_string(v.case_index) + "@" + std::to_string(v.line) + "=" + v.text + "]";
    }
    out += "\n";
  }
  return out;
}

// The file name is the one that the expected messages start with. A fatal problem throws out of
// here before dump, so tests of those look at the messages instead.
std::string read_master(TestRun& t, const std::string& text) {
  read_language_text(t.run, "lang/english.txt", text, true);
  return dump(t.table);
}

// Case numbers count from 1 over the names of ##case: with "nom gen x.y", STR_A.x.y splits at its
// first dot into STR_A and x.y and shows as [3@6=xy]. In the ##id rows the number's prefix picks
// its base: 0x800 is hexadecimal, 010 octal (8) and 20 decimal (0x14). A refused name uses up no
// id, so B and C are both refused at 0x0.
TEST(ReadMaster, DefinitionsCommentsAndCases) {
  const struct {
    const char* what;
    std::string text;
    const char* table;
    const char* messages;
  } cases[] = {
      {"comments and blank lines are skipped",
       "# one\n#x\n### three\n; semi\n  indented: no\n\nSTR_A:Hi\n", "0x0 STR_A@7=Hi\n", ""},
      {"name end is trimmed, text keeps its blanks and colons", "STR_A \t :  a: b  \nSTR_B:\n",
       "0x0 STR_A@1=  a: b\n0x1 STR_B@2=\n", ""},
      {"a leading tab makes a definition whose name begins with it", "\tSTR_A:x\n",
       "0x0 \tSTR_A@1=x\n", ""},
      {"an empty name is a name", ":x\n", "0x0 @1=x\n", ""},
      {"no colon", "STR_A Hi\nSTR_B:b\n", "0x0 STR_B@2=b\n",
       "lang/english.txt:1: Error: Line has no ':' delimiter\n"},
      {"doubled name keeps the first", "STR_A:a\nSTR_A:b\n", "0x0 STR_A@1=a\n",
       "lang/english.txt:2: Error: String name 'STR_A' is used multiple times\n"},
      {"names differ by letter case", "STR_A:a\nstr_a:b\n", "0x0 STR_A@1=a\n0x1 str_a@2=b\n", ""},
      {"case before its base", "##case nom\nSTR_A.nom:a\n", "",
       "lang/english.txt:2: Error: Base string name 'STR_A' doesn't exist yet. Define it before "
       "defining a case.\n"},
      {"case variants newest first, repeats kept, first dot splits",
       "##case nom gen x.y\nSTR_A:a\nSTR_A.gen:g\nSTR_A.nom:n\nSTR_A.gen:g2\nSTR_A.x.y:xy\n",
       "0x0 STR_A@2=a [3@6=xy] [2@5=g2] [1@4=n] [2@3=g]\n", ""},
      {"id pragma moves next_id; automatic base",
       "##id 0x800\nA:a\n##id 010\nB:b\n##id 20\nC:c\n##id  7junk\nD:d\n",
       "0x7 D@8=d\n0x8 B@4=b\n0x14 C@6=c\n0x800 A@2=a\n", ""},
      {"a taken slot refuses every new name until id moves", "A:a\n##id 0\nB:b\nC:c\n##id 5\nD:d\n",
       "0x0 A@1=a\n0x5 D@6=d\n",
       "lang/english.txt:3: Error: String ID 0x0 for 'B' already in use by 'A'\n"
       "lang/english.txt:4: Error: String ID 0x0 for 'C' already in use by 'A'\n"},
      // 99999999999 is 0x174876E7FF: the id keeps its low 32 bits.
      {"ids past 65534 are refused and next_id stays",
       "##id 65534\nA:a\nB:b\n##id 0x10000\nC:c\n##id 99999999999\nD:d\n##id 1\nE:e\n",
       "0x1 E@9=e\n0xFFFE A@2=a\n",
       "lang/english.txt:3: Error: String ID 0xFFFF for 'B' is out of range\n"
       "lang/english.txt:5: Error: String ID 0x10000 for 'C' is out of range\n"
       "lang/english.txt:7: Error: String ID 0x4876E7FF for 'D' is out of range\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun t;
    EXPECT_EQ(c.table, read_master(t, c.text));
    // Messages are compared whole, so an unexpected one fails a row just as a missing one does.
    EXPECT_EQ(c.messages, t.messages);
  }
}

// x and y have no colon and the second A is a repeat, which makes three errors, and reading still
// gets through all four lines. The repeat takes no id, so next_id is 1 behind the single A.
TEST(ReadMaster, CountsErrorsAndLinesAndKeepsGoing) {
  TestRun t;
  read_master(t, "x\nA:a\nA:b\ny\n");
  EXPECT_EQ(3, t.diag.error_count);
  EXPECT_EQ(5, t.diag.current_line);  // one past the last line read
  EXPECT_EQ("lang/english.txt", t.diag.current_file);
  EXPECT_EQ(1u, t.run.master->next_id);
}

// `lines` is one more than the lines read: counting starts at 1 and goes up behind each line, so
// an empty file leaves 1 and two lines leave 3, with or without a final line feed. Texts holding a
// zero byte are given with their length (14 and 5), since a string made from the plain literal
// would stop at the zero.
TEST(ReadMaster, OddBytesNeverCrashAndAreHandledAsLines) {
  const struct {
    const char* what;
    std::string text;
    const char* table;
    int32_t lines;  // current_line after reading
  } cases[] = {
      {"empty file", "", "", 1},
      {"no final line feed", "A:a\nB:b", "0x0 A@1=a\n0x1 B@2=b\n", 3},
      {"CRLF line ends and trailing blanks", "A:a \r\nB:b\r\r\n", "0x0 A@1=a\n0x1 B@2=b\n", 3},
      {"a zero byte ends the line's content", std::string("A:a\0rest\nB:b\0\n", 14),
       "0x0 A@1=a\n0x1 B@2=b\n", 3},
      {"a zero byte before the colon leaves no colon", std::string("A\0:a\n", 5), "", 2},
      {"high bytes in names and texts", "N\xE9\xFF:\x80\xFE\n", "0x0 N\xE9\xFF@1=\x80\xFE\n", 2},
      {"tabs are not trimmed", "A:a\t\n", "0x0 A@1=a\t\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun t;
    // Messages are not compared here: the row whose zero byte hides the colon also reports a
    // missing ':'.
    EXPECT_EQ(c.table, read_master(t, c.text));
    EXPECT_EQ(c.lines, t.diag.current_line);
  }
}

TEST(ReadMaster, ALongLineIsOneLine) {
  TestRun t;
  std::string text(100 * 1024, 'x');
  read_master(t, "A:" + text + "\nB:b\n");
  ASSERT_NE(nullptr, t.table.slots[0]);
  EXPECT_EQ(text, t.table.slots[0]->master_text);
  EXPECT_EQ(2, t.table.slots[1]->line);
  EXPECT_EQ("", t.messages);
}

TEST(ReadMaster, FatalReportsUnwindWithTheirLine) {
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"only two hashes", "A:a\n##\n", "lang/english.txt:2: FATAL: unknown pragma ''\n"},
      {"two hashes and blanks", "##   \n", "lang/english.txt:1: FATAL: unknown pragma ''\n"},
      {"a value-less pragma loses its blank", "##name   \n",
       "lang/english.txt:1: FATAL: unknown pragma 'name'\n"},
      {"prefixes are case-sensitive", "##Name x\n",
       "lang/english.txt:1: FATAL: unknown pragma 'Name x'\n"},
      {"a tab is no prefix blank", "##id\t5\n",
       "lang/english.txt:1: FATAL: unknown pragma 'id\t5'\n"},
      {"plural 9", "##plural 9\n", "lang/english.txt:1: FATAL: Invalid pluralform 9\n"},
      {"plural keeps 8 bits", "##plural 265\n",
       "lang/english.txt:1: FATAL: Invalid pluralform 9\n"},
      {"plural -1", "##plural -1\n", "lang/english.txt:1: FATAL: Invalid pluralform 255\n"},
      {"ninth gender in one pragma", "##gender a b c d e f g h i\n",
       "lang/english.txt:1: FATAL: Too many genders, max 8\n"},
      {"ninth gender over two pragmas", "##gender a b c d e\n##gender f g h i\n",
       "lang/english.txt:2: FATAL: Too many genders, max 8\n"},
      {"undeclared case", "##case nom\nA:a\nA.Nom:x\n",
       "lang/english.txt:3: FATAL: Invalid case-name 'Nom'\n"},
      {"case names of 16 characters never match",
       "##case abcdefghijklmnop\nA:a\nA.abcdefghijklmnop:x\n",
       "lang/english.txt:3: FATAL: Invalid case-name 'abcdefghijklmnop'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun t;
    // Needs a run that is not set to keep going: handle_lines would otherwise catch the FatalError
    // and go on with the next line.
    EXPECT_THROW(read_master(t, c.text), FatalError);
    EXPECT_EQ(c.message, t.messages);
  }
}

// The case count belongs to the whole run, unlike the gender count, which starts over with each
// file. The master fills all 50 places, c0 to c49, so the translation's first case is one too many
// and is reported under the translation's name.
TEST(ReadMaster, FiftyFirstCaseOfTheRunIsFatal) {
  TestRun t;
  std::string words;
  for (int i = 0; i < 50; ++i) words += " c" + std::to_string(i);
  read_language_text(t.run, "a.txt", "##case" + words + "\n", true);
  EXPECT_EQ(50, t.lang.case_count);
  EXPECT_STREQ("c49", t.lang.case_names[49]);
  EXPECT_THROW(read_language_text(t.run, "b.txt", "##case more\n", false), FatalError);
  EXPECT_EQ("b.txt:1: FATAL: Too many cases, max 50\n", t.messages);
}

// Values that are too long are cut, not refused: the name at 31 characters, the iso code at 15, a
// gender at 7. A quoted gender may hold blanks, an empty one still counts, and an open quote runs
// to the line's end, which makes five genders. A tab parts case names as a blank does.
TEST(Pragmas, SetLanguageProperties) {
  TestRun t;
  read_master(t,
              "##name English (UK) and a name that is far too long\n"
              "##ownname  Own\n"
              "##isocode en_GB_and_much_more\n"
              "##plural 8\n"
              "##gender m \"two words\" verylongname \"\" \"open\n"
              "##case nom\tacc\n");
  EXPECT_STREQ("English (UK) and a name that is", t.lang.lang_name);  // 31 characters
  EXPECT_STREQ(" Own", t.lang.own_name);  // blanks behind the prefix's own are kept
  EXPECT_STREQ("en_GB_and_much_", t.lang.iso_code);
  EXPECT_EQ(8, t.lang.plural_form);
  ASSERT_EQ(5, t.lang.gender_count);
  EXPECT_STREQ("m", t.lang.genders[0]);
  EXPECT_STREQ("two wor", t.lang.genders[1]);
  EXPECT_STREQ("verylon", t.lang.genders[2]);
  EXPECT_STREQ("", t.lang.genders[3]);
  EXPECT_STREQ("open", t.lang.genders[4]);
  EXPECT_EQ(2, t.lang.case_count);
  EXPECT_STREQ("acc", t.lang.case_names[1]);
  EXPECT_EQ("", t.messages);
}

// The value is read as a decimal number up to the first character that does not fit, then cut to
// its low byte: "0x1" stops at the x and gives 0, 256 wraps to 0, and -248 gives 256 - 248 = 8.
// This differs from ##id, which takes hexadecimal and octal too.
TEST(Pragmas, PluralIsDecimalLowByte) {
  const struct {
    const char* value;
    int plural_form;
  } cases[] = {{"0x1", 0}, {"256", 0}, {" 3", 3}, {"+2", 2}, {"x", 0}, {"7a", 7}, {"-248", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TestRun t;
    read_master(t, std::string("##plural ") + c.value + "\n");
    EXPECT_EQ(c.plural_form, t.lang.plural_form);
  }
}

// start_file sets gender_count back to 0 but leaves the names, so behind "d e" the third place
// still holds the master's c: what is valid is told by the count alone. Cases are appended
// instead, acc behind nom.
TEST(Pragmas, GendersStartOverPerFileCasesAccumulate) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", "##gender a b c\n##case nom\n", true);
  read_language_text(t.run, "lang/x.txt", "##gender d e\n##case acc\n", false);
  EXPECT_EQ(2, t.lang.gender_count);
  EXPECT_STREQ("d", t.lang.genders[0]);
  EXPECT_STREQ("c", t.lang.genders[2]);  // kept until overwritten
  EXPECT_EQ(2, t.lang.case_count);
  EXPECT_STREQ("acc", t.lang.case_names[1]);
}

// No master was read, so the lookup of A finds nothing, which is a warning. A missing colon is an
// error in a translation as in a master.
TEST(ReadTranslation, SplitsLinesButCreatesNoEntries) {
  TestRun t;
  read_language_text(t.run, "lang/x.txt", "##plural 2\nNOPE\nA:a\n", false);
  EXPECT_EQ("", dump(t.table));
  EXPECT_EQ(2, t.lang.plural_form);
  EXPECT_EQ(
      "lang/x.txt:2: Error: Line has no ':' delimiter\n"
      "lang/x.txt:3: Warning: String name 'A' does not exist in master file\n",
      t.messages);
}

// The master gives S0 to S29 the ids 0 to 29. A lookup first tries near the entry found last and
// then falls back on the name index, so the lines jump about to need both ways.
TEST(ReadTranslation, FindsEachNameWhateverItsOrder) {
  TestRun t;
  std::string master = "##case acc\n";
  for (int i = 0; i < 30; ++i) master += "S" + std::to_string(i) + ":m" + std::to_string(i) + "\n";
  read_language_text(t.run, "lang/english.txt", master, true);
  compute_version(t.run);
  // In order with gaps, a case line, names a byte short or long of the next ones, a name
  // twice, then backwards and far ahead.
  read_language_text(t.run, "lang/x.txt",
                     "S0:a\nS0.acc:b\nS1:c\nS4:d\nS:e\nS50:f\nS5:g\nS5:h\nS13:i\nS2:j\n"
                     "S29:k\nS6:l\n",
                     false);
  // Collected by id, not in reading order: j of S2, read after S13, stands between 1 and 4. S5
  // keeps g, its first text.
  std::string got;
  for (uint32_t id = 0; id < 30; ++id) {
    const TranslatedString& s = t.run.translation.strings[id];
    // An id without a translation has a null text, which must not reach the string concatenation
    // below.
    if (s.text == nullptr) continue;
    got += std::to_string(id) + "=" + s.text;
    for (const CaseVariant& v : s.cases) got += std::string(" [") + v.text + "]";
    got += " ";
  }
  EXPECT_EQ("0=a [b] 1=c 2=j 4=d 5=g 6=l 13=i 29=k ", got);
  EXPECT_EQ(
      "lang/x.txt:5: Warning: String name 'S' does not exist in master file\n"
      "lang/x.txt:6: Warning: String name 'S50' does not exist in master file\n"
      "lang/x.txt:8: Error: String name 'S5' is used multiple times\n",
      t.messages);
}

// A run's tables cost what its files hold: a small master, even one that takes ids far apart,
// makes a small name index, a page per run of ids it uses, and a translation of it records
// for those pages only. A file of lines shorter than the index was sized for makes it grow.
TEST(ReadMaster, TablesAreSizedByTheFile) {
  {
    TestRun t;
    read_language_text(t.run, "lang/english.txt",
                       "STR_A:a\nSTR_B:b\n##id 0x7FF\nSTR_C:c\nSTR_D:d\n##id 0xF000\nSTR_E:e\n",
                       true);
    EXPECT_EQ(0, t.diag.error_count);
    // The text has 63 bytes, so room is first asked for 63 / 32 = 1 name; its five names must not
    // take the index past 64 places.
    EXPECT_GE(64u, t.table.name_index.size());
    // Ids 0 and 1 share a page, 0x7FF and 0x800 lie on either side of a page's edge, and 0xF000
    // has a page to itself: four.
    EXPECT_EQ(4u, t.table.slots.page_count());
    read_language_text(t.run, "lang/xx.txt", "STR_E:x\nSTR_C:y\n", false);
    EXPECT_STREQ("x", t.run.translation.strings[0xF000].text);
    EXPECT_STREQ("y", t.run.translation.strings[0x7FF].text);
    EXPECT_EQ(nullptr, t.run.translation.strings[0].text);
  }
  {
    TestRun t;
    std::string master;
    // These lines take 4 to 7 bytes, 33890 in all, so the index is first sized for 33890 / 32 =
    // 1059 names and has to grow to hold 5000.
    for (int i = 0; i < 5000; ++i) master += "S" + std::to_string(i) + ":\n";
    read_language_text(t.run, "lang/english.txt", master, true);
    EXPECT_EQ(0, t.diag.error_count);
    EXPECT_EQ(5000u, t.table.entry_count);
    // At least two places per name, so the index is at most half full.
    EXPECT_LE(10000u, t.table.name_index.size());
    // Growing must lose no name: each is looked up again and must still have the id that its place
    // in the file gave it.
    for (int i = 0; i < 5000; ++i) {
      const StringEntry* entry = find_string(t.table, ("S" + std::to_string(i)).c_str());
      ASSERT_NE(nullptr, entry) << i;
      ASSERT_EQ(i, entry->id);
    }
  }
}

TEST(ReadLanguageFile, UnopenableFileIsFatalAtLineZero) {
  TestRun t;
  // Set to something other than 0, to show that the failure itself resets the line.
  t.diag.current_line = 7;
  EXPECT_THROW(read_language_file(t.run, "/nonexistent/lang/english.txt", true), FatalError);
  EXPECT_EQ("/nonexistent/lang/english.txt:0: FATAL: Cannot open file\n", t.messages);
  // Messages pile up in the run; without this the next comparison would see both failures.
  t.messages.clear();
  EXPECT_THROW(read_language_file(t.run, "/", false), FatalError);  // a directory
  EXPECT_EQ("/:0: FATAL: Cannot open file\n", t.messages);
}

// Bytes read ahead are the file as it was then; a file that could not be read is fatal only
// once its lines are due, at line zero under the name given.
TEST(ReadLanguageFile, BytesReadAheadAreReadLater) {
  testing_support::TempDir dir;
  dir.write("english.txt", "A:a\nB:b");
  const std::string path = (dir.path() / "english.txt").string();
  FileBytes bytes = read_file_bytes(path);
  ASSERT_TRUE(bytes.read);
  // With the file gone, the strings below can come only from the bytes already held.
  std::filesystem::remove(path);
  // A failed read does not throw yet: it only leaves `read` false, for read_language_bytes to
  // report.
  FileBytes none = read_file_bytes(path);
  EXPECT_FALSE(none.read);

  TestRun t;
  read_language_bytes(t.run, "lang/english.txt", std::move(bytes), true);
  EXPECT_EQ("0x0 A@1=a\n0x1 B@2=b\n", dump(t.table));
  EXPECT_EQ("", t.messages);
  EXPECT_THROW(read_language_bytes(t.run, "lang/xx.txt", std::move(none), false), FatalError);
  EXPECT_EQ("lang/xx.txt:0: FATAL: Cannot open file\n", t.messages);
}

}  // namespace
}  // namespace lexicomp
