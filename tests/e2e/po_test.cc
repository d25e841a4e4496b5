// --export-po and --import-po end to end: the files written byte for byte, every fault of a
// PO file at its line with the language file left as it was, and the writes' safety.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;

const std::string MASTER =
    "##name English\n##plural 0\n##case gen\n##gender m f\n\n"
    "# Shown on the title bar.\n#\n;  of the main window\n"
    "STR_TITLE:Title\n"
    "STR_COUNT:{NUM} {P item items}\n"
    "STR_WHO:{STRING} said {G 0 he she}\n"
    "STR_CHEAP:{BLACK}Cheap: {CURRENCY}\n"
    "STR_LAST:Last\n";
// Holds one line of each kind the tests need: padded names, a case line, a name the master lacks,
// a text without its master's commands (STR_CHEAP) and a text with trailing blanks. STR_COUNT and
// STR_WHO are left out, so they export with an empty msgstr and an import has lines to add.
const std::string GERMAN =
    "##name German\n##ownname Deutsch\n##isocode de_DE\n##plural 0\n##gender m w\n##case akk\n"
    "; kept comment\n"
    "STR_TITLE     :Titel\n"
    "STR_TITLE.akk :Titel\n"
    "STR_UNKNOWN:Weg\n"
    "STR_CHEAP:Billig\n"
    "STR_LAST:Letzte  \n";

const std::string HEADER =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// A workspace with the master and the German file in place; a test that needs another German file
// writes over lang/de.txt.
struct Fixture : Workspace {
  Fixture() {
    write("lang/english.txt", MASTER);
    write("lang/de.txt", GERMAN);
  }
  // Writes de.po from the test process before the run starts, so file_size_limit, which goes to
  // run() alone, does not touch the PO file itself.
  ProcessResult import(const std::string& po, long file_size_limit = 0) const {
    write("de.po", po);
    return run({"--import-po=de.po", "lang/de.txt"}, file_size_limit);
  }
};

// The expected file shows what an export does with each kind of line. A case line gets its own
// entry with the main string's master text as msgid, a string without translation gets an empty
// msgstr, and the rejected STR_CHEAP keeps its text but is marked fuzzy with the reasons above it.
// STR_UNKNOWN has no entry, and the blanks after 'Letzte' are dropped.
TEST(ExportPo, WritesEveryFieldOfATranslationInMasterOrder) {
  Fixture w;
  ProcessResult r = w.run({"--export-po=de.po", "lang/de.txt"});
  EXPECT_EQ(0, r.status);
  // Diagnostics as under --check.
  EXPECT_EQ(w.run({"--check", "lang/de.txt"}).err, r.err);
  EXPECT_EQ(
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: \\n\"\n"
      "\"PO-Revision-Date: \\n\"\n"
      "\"Last-Translator: \\n\"\n"
      "\"Language-Team: \\n\"\n"
      "\"Language: de_DE\\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n"
      "\"X-Lexicomp-Name: German\\n\"\n"
      "\"X-Lexicomp-Ownname: Deutsch\\n\"\n"
      "\"X-Lexicomp-Plural: 0\\n\"\n"
      "\"X-Lexicomp-Genders: m w\\n\"\n"
      "\"X-Lexicomp-Cases: akk\\n\"\n"
      "\n"
      "#. Shown on the title bar.\n"
      "#.\n"
      "#.  of the main window\n"
      "#: lang/english.txt:9\n"
      "msgctxt \"STR_TITLE\"\n"
      "msgid \"Title\"\n"
      "msgstr \"Titel\"\n"
      "\n"
      "#. the case 'akk' of STR_TITLE\n"
      "#: lang/english.txt:9\n"
      "msgctxt \"STR_TITLE.akk\"\n"
      "msgid \"Title\"\n"
      "msgstr \"Titel\"\n"
      "\n"
      "#. each {P ...} takes 2 words in this language (plural form 0)\n"
      "#: lang/english.txt:10\n"
      "msgctxt \"STR_COUNT\"\n"
      "msgid \"{NUM} {P item items}\"\n"
      "msgstr \"\"\n"
      "\n"
      "#. the genders of {G ...}: m w\n"
      "#: lang/english.txt:11\n"
      "msgctxt \"STR_WHO\"\n"
      "msgid \"{STRING} said {G 0 he she}\"\n"
      "msgstr \"\"\n"
      "\n"
      "#. rejected: STR_CHEAP: template string and language string have a different # of "
      "commands\n"
      "#. rejected: STR_CHEAP: command 'BLACK' exists in template file but not in language "
      "file\n"
      "#. rejected: STR_CHEAP: Param idx #0 '<empty>' doesn't match with template command "
      "'CURRENCY'\n"
      "#: lang/english.txt:12\n"
      "#, fuzzy\n"
      "msgctxt \"STR_CHEAP\"\n"
      "msgid \"{BLACK}Cheap: {CURRENCY}\"\n"
      "msgstr \"Billig\"\n"
      "\n"
      "#: lang/english.txt:13\n"
      "msgctxt \"STR_LAST\"\n"
      "msgid \"Last\"\n"
      "msgstr \"Letzte\"\n",
      w.read("de.po"));
  // Nothing else is written.
  EXPECT_FALSE(w.exists("lang/de.lng"));
  EXPECT_FALSE(w.exists("lang/english.lng"));
  EXPECT_FALSE(w.exists("table/strings.h"));
}

// Without a file argument the export is a template made from the master alone; with --all the
// value names a directory that gets the template and one PO file for each translation.
TEST(ExportPo, WritesTheTemplateAndWithAllADirectory) {
  Fixture w;
  w.write("lang/fr.txt", "##name French\nSTR_LAST:Dernier\n");
  ASSERT_EQ(0, w.run({"--export-po=en.pot"}).status);
  const std::string pot = w.read("en.pot");
  // The empty Language field is followed directly by MIME-Version, and the X-Lexicomp fields that
  // describe a translation are absent.
  EXPECT_NE(std::string::npos, pot.find("\"Language: \\n\"\n\"MIME-Version"));
  EXPECT_EQ(std::string::npos, pot.find("X-Lexicomp"));
  EXPECT_NE(
      std::string::npos,
      pot.find("#: lang/english.txt:13\nmsgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"\"\n"));
  // Both the master's 'Title' and the German 'Titel' start with T, so this catches either of them
  // filled in as a translation.
  EXPECT_EQ(std::string::npos, pot.find("msgstr \"T"));

  // Nothing has made po/out before this run, so the export creates the directory and its parent.
  ProcessResult all = w.run({"--all", "--export-po=po/out"});
  EXPECT_EQ(0, all.status) << all.err;
  // The files under --all must equal those of the single runs byte for byte, for the template here
  // and for the German file below.
  EXPECT_EQ(pot, w.read("po/out/english.pot"));
  ASSERT_EQ(0, w.run({"--export-po=de.po", "lang/de.txt"}).status);
  EXPECT_EQ(w.read("de.po"), w.read("po/out/de.po"));
  EXPECT_NE(std::string::npos, w.read("po/out/fr.po").find("msgstr \"Dernier\""));
  EXPECT_FALSE(w.exists("lang/fr.lng"));
}

// A name defined twice is an error, unlike the rejected STR_CHEAP line, which is exported as fuzzy
// with status 0. With an error the status is 1 and no PO file appears.
TEST(ExportPo, WritesNothingForAFileWithErrors) {
  Fixture w;
  w.write("lang/de.txt", GERMAN + "STR_LAST:again\n");
  ProcessResult r = w.run({"--export-po=de.po", "lang/de.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("Error: String name 'STR_LAST' is used multiple times"));
  EXPECT_FALSE(w.exists("de.po"));
}

// Each case pins the whole stderr, so a command line with two faults must name both, as
// --import-po with --all does. In the case with a separate value, lang/de.txt is taken as the PO
// file, which leaves no file argument.
TEST(ExportPo, ArgumentErrorsNameTheOption) {
  Fixture w;
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--export-po=x", "--all", "lang/de.txt"}, "--all cannot be used with a file argument\n"},
      {{"--export-po=x", "--stale"}, "--stale needs a translation file or --all\n"},
      {{"--export-po=x", "--report=r.html", "lang/de.txt"},
       "--report cannot be used with --export-po\n"},
      {{"--export-po=x", "-t", "lang/de.txt"}, "--export-po cannot be used with -t or -w\n"},
      {{"--import-po=x"}, "--import-po needs a file argument\n"},
      {{"--import-po=x", "--all"},
       "--import-po needs a file argument\n--all cannot be used with --import-po\n"},
      {{"--import-po=x", "--export-po=y", "lang/de.txt"},
       "--import-po cannot be used with --export-po\n"},
      // The value is the next argument, as getopt_long takes it.
      {{"--import-po", "lang/de.txt"}, "--import-po needs a file argument\n"},
      {{"--export-po="}, "--export-po needs a value, not an empty one\n"},
  };
  for (const auto& c : cases) {
    ProcessResult r = w.run(c.args);
    EXPECT_EQ(1, r.status) << c.err;
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out);
  }
  // x and y are the output names used above; a refused command line must leave neither behind.
  EXPECT_FALSE(w.exists("x"));
  EXPECT_FALSE(w.exists("y"));
}

// Columns count from 1 over the whole PO line, keyword included: in a msgstr line the opening
// quote is column 8 and the text starts at 9, so the backslash in "{NUM}\q" is at column 14. In a
// continuation line the quote itself is column 1. Faults of a whole entry are given at one of its
// keyword lines, as the plural entry is at its msgid.
TEST(ImportPo, EachBadInputIsReportedAtItsLineAndNothingIsWritten) {
  const std::string done =
      "lang/de.txt:0: Error: not imported: 1 error in de.po; nothing was written\n";
  const struct {
    const char* what;
    std::string po;
    std::string err;
  } cases[] = {
      {"unterminated string",
       HEADER + "msgctxt \"STR_COUNT\"\nmsgid \"{NUM} {P item items}\"\nmsgstr \"{NUM} {P Ding\n",
       "de.po:7: Error: column 8: unterminated string\n"},
      {"bad escape",
       HEADER + "msgctxt \"STR_COUNT\"\nmsgid \"{NUM} {P item items}\"\nmsgstr \"{NUM}\\q\"\n",
       "de.po:7: Error: column 14: unknown escape sequence '\\q'\n"},
      {"msgstr before msgid", HEADER + "msgctxt \"STR_COUNT\"\nmsgstr \"x\"\n",
       "de.po:6: Error: column 1: 'msgstr' before 'msgid'\n"},
      {"duplicate context",
       HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"A\"\n\n"
                "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"B\"\n",
       "de.po:9: Error: msgctxt \"STR_LAST\" again, first at line 5\n"},
      {"no context", HEADER + "msgid \"Last\"\nmsgstr \"Letzte\"\n",
       "de.po:5: Error: an entry without msgctxt: each string is named by its msgctxt\n"},
      {"another charset",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
       "de.po:2: Error: charset 'ISO-8859-1' is not read here: lexicomp reads PO files in "
       "UTF-8\n"},
      {"character outside the set",
       HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"\"\n\"Letzte ✓\"\n",
       "de.po:8: Error: column 9: '✓' (U+2713) is not in the game's character set and has no "
       "stand-in\n"},
      {"not UTF-8", HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Gr\xFC\xDF\"\n",
       "de.po:7: Error: column 11: byte 0xFC is not part of a UTF-8 sequence\n"},
      {"line break", HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Letz\\nte\"\n",
       "de.po:7: Error: column 13: the text of 'STR_LAST' holds a line break, which a line of "
       "a language file cannot\n"},
      {"code byte", HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Letz\\tte\"\n",
       "de.po:7: Error: column 13: the text of 'STR_LAST' holds the code byte 0x09, which the "
       "game reads as a command: write its brace command\n"},
      {"code byte by octal", HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Le\\001\"\n",
       "de.po:7: Error: column 11: the text of 'STR_LAST' holds the code byte 0x01, which the "
       "game reads as a command: write its brace command\n"},
      {"a code of the set's range",
       HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Le\xC2\x85tzte\"\n",
       "de.po:7: Error: column 11: the invisible character U+0085 is not in the game's character "
       "set and has no stand-in\n"},
      {"fails the check",
       HEADER +
           "msgctxt \"STR_COUNT\"\nmsgid \"{NUM} {P item items}\"\nmsgstr \"{P Ding Dinge}\"\n",
       "de.po:7: Error: STR_COUNT: Param idx #0 '<empty>' doesn't match with template command "
       "'NUM'\n"},
      {"plural entry",
       HEADER + "msgctxt \"STR_COUNT\"\nmsgid \"item\"\nmsgid_plural \"items\"\n"
                "msgstr[0] \"Ding\"\nmsgstr[1] \"Dinge\"\n",
       "de.po:6: Error: a plural entry (msgid_plural): plural choices stay in the text as "
       "{P ...}\n"},
  };
  for (const auto& c : cases) {
    Fixture w;
    ProcessResult r = w.import(c.po);
    EXPECT_EQ(1, r.status) << c.what;
    std::string count_line = done;
    // A first line end that is not the last character means an expectation of two lines, and the
    // summary then has to say '2 errors'.
    if (c.err.find('\n') != c.err.size() - 1) {
      count_line.replace(count_line.find("1 error"), 7, "2 errors");
    }
    EXPECT_EQ(c.err + count_line, r.err) << c.what;
    // One fault anywhere stops the whole import, so the German file must still be GERMAN, with no
    // temporary file beside it.
    EXPECT_EQ(GERMAN, w.read("lang/de.txt")) << c.what;
    EXPECT_TRUE(testing_support::temporary_files(w.path()).empty()) << c.what;
  }
}

TEST(ImportPo, WarnsAboutWhatItLeavesOutAndImportsTheRest) {
  Fixture w;
  ProcessResult r =
      w.import(HEADER +
               "msgctxt \"STR_TITLE\"\nmsgid \"Old title\"\nmsgstr \"Alter Titel\"\n\n"
               "msgctxt \"STR_GONE\"\nmsgid \"Gone\"\nmsgstr \"Weg\"\n\n"
               "msgctxt \"STR_LAST.gen\"\nmsgid \"Last\"\nmsgstr \"Letzten\"\n\n"
               "#, fuzzy\nmsgctxt \"STR_CHEAP\"\nmsgid \"{BLACK}Cheap: {CURRENCY}\"\n"
               "msgstr \"{BLACK}Billig: {CURRENCY}\"\n\n"
               "msgctxt \"STR_WHO\"\nmsgid \"{STRING} said {G 0 he she}\"\n"
               "msgstr \"{STRING} sagte {G 0 er sie}\"\n");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "de.po:6: Warning: 'STR_TITLE' was translated against another master text: not "
      "imported\n"
      "de.po:9: Warning: msgctxt \"STR_GONE\" is no string of lang/english.txt: not imported\n"
      "de.po:13: Warning: 'STR_LAST.gen' is a case variant the language file does not have: "
      "new case variants are added in the language file\n",
      r.err);
  std::string expected = GERMAN;
  // Replacing zero characters inserts. STR_COUNT, the name before STR_WHO in the master, is not in
  // the file, so the new line goes behind the next nearest, STR_TITLE with its case line, which is
  // just before STR_UNKNOWN.
  expected.replace(expected.find("STR_UNKNOWN"), 0, "STR_WHO:{STRING} sagte {G 0 er sie}\n");
  EXPECT_EQ(expected, w.read("lang/de.txt"));
}

TEST(ImportPo, ChangesOnlyTextsAndAddsLinesInMasterOrder) {
  const struct {
    const char* what;
    std::string file;
    std::string expected;
  } cases[] = {
      // Replaced in place, trailing blanks kept; a new line behind the nearest name before it
      // and that name's case lines.
      {"in place", "; c\nSTR_TITLE  :Titel\nSTR_TITLE.akk:T\n\nSTR_LAST:Letzte  \n",
       "; c\nSTR_TITLE  :Neu\nSTR_TITLE.akk:T\nSTR_COUNT:{NUM} {P Ding Dinge}\n\nSTR_LAST:Ende  "
       "\n"},
      {"line ends kept", "STR_TITLE:Titel\r\nSTR_LAST:Letzte",
       "STR_TITLE:Neu\r\nSTR_COUNT:{NUM} {P Ding Dinge}\r\nSTR_LAST:Ende"},
      {"behind the pragmas", "##name German\n\n# notes\nSTR_LAST:Letzte\n",
       "##name German\nSTR_TITLE:Neu\nSTR_COUNT:{NUM} {P Ding Dinge}\n\n# notes\nSTR_LAST:Ende\n"},
      {"at the end without a line end", "STR_TITLE:Titel",
       "STR_TITLE:Neu\nSTR_COUNT:{NUM} {P Ding Dinge}\nSTR_LAST:Ende"},
      {"empty file", "", "STR_TITLE:Neu\nSTR_COUNT:{NUM} {P Ding Dinge}\nSTR_LAST:Ende\n"},
      {"a copy of the master text", "STR_TITLE::\n",
       "STR_TITLE:Neu\nSTR_COUNT:{NUM} {P Ding Dinge}\nSTR_LAST:Ende\n"},
  };
  // The entries stand in the reverse of the master's order, so new lines in master order show that
  // the PO file's order does not decide. STR_WHO has an empty msgstr and must add no line.
  const std::string po = HEADER +
                         "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Ende\"\n\n"
                         "msgctxt \"STR_COUNT\"\nmsgid \"{NUM} {P item items}\"\n"
                         "msgstr \"{NUM} {P Ding Dinge}\"\n\n"
                         "msgctxt \"STR_TITLE\"\nmsgid \"Title\"\nmsgstr \"Neu\"\n\n"
                         "msgctxt \"STR_WHO\"\nmsgid \"{STRING} said {G 0 he she}\"\nmsgstr \"\"\n";
  for (const auto& c : cases) {
    Fixture w;
    w.write("lang/de.txt", c.file);
    ProcessResult r = w.import(po);
    EXPECT_EQ(0, r.status) << c.what << r.err;
    EXPECT_EQ("", r.err) << c.what;
    EXPECT_EQ(c.expected, w.read("lang/de.txt")) << c.what;
  }
}

// The case entry comes before its main entry here, yet each text must land on its own line. The
// main text equals the one in the file, so the case line is the sole change.
TEST(ImportPo, ACaseLineIsReplacedWhereItStands) {
  Fixture w;
  ProcessResult r = w.import(HEADER +
                             "msgctxt \"STR_TITLE.akk\"\nmsgid \"Title\"\nmsgstr \"Den Titel\"\n\n"
                             "msgctxt \"STR_TITLE\"\nmsgid \"Title\"\nmsgstr \"Titel\"\n");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  std::string expected = GERMAN;
  // 20 is the length of 'STR_TITLE.akk :Titel'; the blank before the colon belongs to the file's
  // layout and survives the import.
  expected.replace(expected.find("STR_TITLE.akk :Titel"), 20, "STR_TITLE.akk :Den Titel");
  EXPECT_EQ(expected, w.read("lang/de.txt"));
}

TEST(ImportPo, StandInsImportAndCheckWritesNothing) {
  Fixture w;
  const std::string po = HEADER +
                         "msgctxt \"STR_LAST\"\nmsgid \"Last\"\n"
                         "msgstr \"‘a’ “b” – — … x\xE2\x80\xAFy € ü\"\n";
  w.write("de.po", po);
  // With --check the import goes through the same PO file and reports nothing, but the language
  // file must stay as it was; the run after it, without --check, does the writing.
  ProcessResult check = w.run({"--check", "--import-po=de.po", "lang/de.txt"});
  EXPECT_EQ(0, check.status);
  EXPECT_EQ("", check.err);
  EXPECT_EQ(GERMAN, w.read("lang/de.txt"));
  ProcessResult r = w.run({"--import-po=de.po", "lang/de.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  std::string expected = GERMAN;
  // Replaces the 6 letters of 'Letzte' and leaves the two blanks after it, which an import keeps.
  expected.replace(expected.find("Letzte"), 6, "'a' \"b\" - - ... x\xA0y \xA4 \xFC");
  EXPECT_EQ(expected, w.read("lang/de.txt"));
}

// GERMAN fits within the limit of 1024 bytes, but with a text of 3000 characters the new file does
// not, so the write fails partway. The old file must survive whole, with no temporary file left.
TEST(ImportPo, AWriteErrorLeavesTheFileAsItWas) {
  Fixture w;
  std::string po =
      HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"" + std::string(3000, 'x') + "\"\n";
  ProcessResult r = w.import(po, 1024);
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("lang/de.txt:0: FATAL: can't write lang/de.txt\n"))
      << r.err;
  EXPECT_EQ(GERMAN, w.read("lang/de.txt"));
  EXPECT_TRUE(testing_support::temporary_files(w.path()).empty());
}

// The PO file is a pipe: the import has read the language file before it can read the PO
// file, and a translator's editor saves the language file in between.
TEST(ImportPo, NothingIsWrittenWhenTheFileChangedMeanwhile) {
  // The order is forced by the pipe: the run opens de.po after reading the language file, the
  // editor thread then saves its version, and the PO text is sent last. The import must notice
  // that the file is no longer the one it read and leave the editor's version alone.
  Fixture w;
  const fs::path pipe = w.path() / "de.po";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  const std::string saved = GERMAN + "STR_TITLE.akk:Anderer\n";
  std::thread editor([&] {
    // Opening a pipe for writing blocks until someone opens it for reading, so this line is what
    // makes the thread wait for the run.
    int fd = ::open(pipe.c_str(), O_WRONLY);
    if (fd < 0) return;
    // The reader has the pipe open, so it has read the language file.
    w.write("lang/de.txt", saved);
    // Sent after the save: the run cannot finish reading the PO file, and so cannot write its
    // result, before the language file has changed.
    std::string po = HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Ende\"\n";
    ssize_t written = ::write(fd, po.data(), po.size());
    (void)written;
    ::close(fd);
  });
  // Calls run() rather than import(), which would write to de.po itself and so get in the way of
  // the pipe.
  ProcessResult r = w.run({"--import-po=de.po", "lang/de.txt"});
  // The thread uses the workspace and the strings of this test by reference, so it must end before
  // the results are checked.
  editor.join();
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/de.txt:0: Error: the file changed while it was imported into: nothing was "
      "written\n",
      r.err);
  EXPECT_EQ(saved, w.read("lang/de.txt"));
  EXPECT_TRUE(testing_support::temporary_files(w.path()).empty());
}

// A rewrite that puts a new file in place of the path would turn the link into a plain file, and
// could lose the mode. The test pins both: lang/de.txt stays a link, and the file it points at
// gets the new text with its old permissions.
TEST(ImportPo, ALinkedFileIsRewrittenWhereItLiesWithItsPermissions) {
  Fixture w;
  w.write("elsewhere/de.txt", GERMAN);
  // Fixture has already written a plain file here, and create_symlink fails on a path that exists.
  fs::remove(w.path() / "lang/de.txt");
  // A relative link target is resolved from the link's own directory, lang/, hence the '../'.
  fs::create_symlink("../elsewhere/de.txt", w.path() / "lang/de.txt");
  ::chmod((w.path() / "elsewhere/de.txt").c_str(), 0640);
  ProcessResult r = w.import(HEADER + "msgctxt \"STR_LAST\"\nmsgid \"Last\"\nmsgstr \"Ende\"\n");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(fs::is_symlink(w.path() / "lang/de.txt"));
  std::string expected = GERMAN;
  expected.replace(expected.find("Letzte"), 6, "Ende");
  EXPECT_EQ(expected, w.read("elsewhere/de.txt"));
  struct stat s;
  ASSERT_EQ(0, ::stat((w.path() / "elsewhere/de.txt").c_str(), &s));
  // The mask drops the file type bits of st_mode and keeps the permissions with the set-id and
  // sticky bits. 0640 differs from the common defaults 0644 and 0600, so a mode that was not
  // carried over would show.
  EXPECT_EQ(0640u, s.st_mode & 07777);
}

// Names are the file's bytes too: one beyond ASCII goes out in UTF-8 and comes back.
TEST(ImportPo, ANameBeyondAsciiGoesOutInUtf8AndComesBack) {
  Workspace w;
  w.write("lang/english.txt", "##case gen\nSTR_\xC4:Apple\nSTR_B:Pear\n");
  w.write("lang/de.txt", "##case gen\nSTR_\xC4.gen:Apfels\n");
  ASSERT_EQ(0, w.run({"--export-po=de.po", "lang/de.txt"}).status);
  // The name's byte C4 becomes the two bytes C3 84 in the PO file, and the case suffix stays as it
  // is.
  EXPECT_NE(std::string::npos, w.read("de.po").find("msgctxt \"STR_\xC3\x84.gen\"\nmsgid "
                                                    "\"Apple\"\nmsgstr \"Apfels\""));
  // Adds an entry for the main string, which the German file lacks. The name must be turned back
  // to the byte C4 to be found in the master, and the new main line has to go in ahead of the case
  // line already there.
  w.write("de.po", HEADER +
                       "msgctxt \"STR_\xC3\x84\"\nmsgid \"Apple\"\nmsgstr \"\xC3\x84pfel\"\n\n"
                       "msgctxt \"STR_\xC3\x84.gen\"\nmsgid \"Apple\"\nmsgstr \"\xC3\x84pfels\"\n");
  ProcessResult r = w.run({"--import-po=de.po", "lang/de.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("##case gen\nSTR_\xC4:\xC4pfel\nSTR_\xC4.gen:\xC4pfels\n", w.read("lang/de.txt"));
}

// An exported file that nobody edited must import as no change at all, without a message. That
// includes lines an import would refuse or skip if they were new, such as the text with the code
// byte 01, and STR_WHO ahead of STR_COUNT, which is not the master's order.
TEST(ImportPo, ExportThenImportLeavesTheFileByteForByte) {
  Fixture w;
  // A rejected line, a copy of the master text, a code byte and a case line all come back.
  const std::string file = GERMAN + "STR_WHO:{STRING} \x01sagte {G 0 er sie}\nSTR_COUNT::\n";
  w.write("lang/de.txt", file);
  ASSERT_EQ(0, w.run({"--export-po=de.po", "lang/de.txt"}).status);
  ProcessResult r = w.run({"--import-po=de.po", "lang/de.txt"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(file, w.read("lang/de.txt"));
}

// Large enough that each PO file is built, read and taken in several parts on the helpers.
struct LargeFixture : Workspace {
  // Builds 12000 master strings. Some come with comments, and those with i % 500 == 3 are long and
  // hold quotes, so their PO entries need escapes and continuation lines.
  LargeFixture() {
    std::string master = "##name English\n##plural 0\n##case gen\n##gender m f\n";
    std::string german = "##name German\n##isocode de_DE\n##plural 0\n##gender m w\n##case akk\n";
    for (int i = 0; i < 12000; ++i) {
      const std::string n = std::to_string(i);
      if (i % 7 == 0) master += "# comment " + n + "\n";
      master += "STR_" + n + ":A text of {NUM} words " + n;
      if (i % 500 == 3) master += ", long enough to be continued over lines, with \"quotes\" in";
      if (i % 900 == 5) master += " {P item items}";
      master += "\n";
      // Even numbers alone are translated, so the odd ones export with an empty msgstr. The import
      // test below fills in odd ones and depends on finding them empty.
      if (i % 2 == 0) {
        german += "STR_" + n + ":Ein Text aus {NUM} W\xF6rtern " + n;
        if (i % 900 == 5) german += " {P Ding Dinge}";
        german += "\n";
      }
      // Gives case lines to STR_4, STR_1504 and so on up to STR_10504. STR_2 has none, which the
      // import test uses for an entry the file has no line for.
      if (i % 1500 == 4) german += "STR_" + n + ".akk:Einen Text aus {NUM} W\xF6rtern\n";
    }
    write("lang/english.txt", master);
    write("lang/de.txt", german);
    write("lang/fr.txt", "STR_1:Un texte de {NUM} mots\n");
  }
};

// What the parts of a run write and say is what one thread writes and says.
TEST(ExportPo, OneThreadAndManyWriteTheSameFiles) {
  // For each job count, the run's result and the three files it wrote. The texts are copied out
  // here because each round has a workspace of its own.
  std::vector<std::pair<ProcessResult, std::vector<std::string>>> runs;
  for (const char* jobs : {"--jobs=1", "--jobs=3", "--jobs=64"}) {
    LargeFixture w;
    ProcessResult r = w.run({"--all", "--export-po=po", jobs});
    runs.push_back({r, {w.read("po/english.pot"), w.read("po/de.po"), w.read("po/fr.po")}});
  }
  EXPECT_EQ(0, runs[0].first.status) << runs[0].first.err;
  // Each file of many parts.
  EXPECT_LT(1u << 20, runs[0].second[0].size());
  EXPECT_LT(1u << 20, runs[0].second[1].size());
  // Round 0, with --jobs=1, is the reference that 3 and 64 jobs are held to, for the order of the
  // messages as well as for the files.
  for (size_t k = 1; k < runs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(runs[0].first.status, runs[k].first.status);
    EXPECT_EQ(runs[0].first.err, runs[k].first.err);
    // Compared as a bool, so a mismatch does not print files of more than a megabyte.
    EXPECT_TRUE(runs[0].second == runs[k].second);
  }
}

// While it lives, the runs this thread starts see one CPU of those it has.
class OneCpu {
 public:
  // Narrows the calling thread's CPU mask, which child processes inherit, so a run started
  // meanwhile counts one CPU. If the present mask can't be read, nothing is changed and there is
  // nothing to restore.
  OneCpu() {
    had_ = sched_getaffinity(0, sizeof all_, &all_) == 0;
    if (!had_) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the lowest CPU of the present mask instead of assuming CPU 0, which a container may
    // not be allowed to use: from a mask of CPUs 2 and 3 it picks 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &all_)) continue;
      CPU_SET(cpu, &one);
      break;
    }
    EXPECT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  }
  ~OneCpu() {
    // Puts the saved mask back, so that later runs see all the CPUs again. Without had_ the
    // content of all_ would be undefined.
    if (had_) sched_setaffinity(0, sizeof all_, &all_);
  }
  // A copy would put the mask back a second time, at the end of its own life, so copying is ruled
  // out.
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  cpu_set_t all_;
  bool had_ = false;
};

// Makes one PO file from an export, fills in texts, derives a second with faults, and imports each
// on one CPU and then on all of them. Messages, status and the language file must not depend on
// how the work was split.
TEST(ImportPo, OneThreadAndManyImportTheSame) {
  LargeFixture exported;
  ASSERT_EQ(0, exported.run({"--export-po=de.po", "lang/de.txt"}).status);
  std::string po = exported.read("de.po");
  // Texts filled in as a platform would, spread over the file.
  for (int i = 1; i < 12000; i += 100) {
    // The numbers 1, 101 and so on to 11901 are odd, so untranslated, and none of them is among
    // the long or plural texts. Their entries therefore have exactly the plain form searched for
    // here.
    const std::string n = std::to_string(i);
    const std::string entry =
        "msgctxt \"STR_" + n + "\"\nmsgid \"A text of {NUM} words " + n + "\"\nmsgstr \"\"\n";
    size_t at = po.find(entry);
    ASSERT_NE(std::string::npos, at) << n;
    // The entry ends in two quotes and a line end, so its size less 3 is the first quote; the
    // empty pair is replaced by the quoted new text.
    po.replace(at + entry.size() - 3, 2, "\"Neu: {NUM} " + n + "\"");
  }
  // A name the master lacks is a warning, so po still imports with status 0, and each run has at
  // least one message to compare.
  po += "\nmsgctxt \"STR_NONE\"\nmsgid \"x\"\nmsgstr \"y\"\n";
  // The same, with faults in its middle and at its end.
  std::string faulty = po;
  // Both numbers were filled in by the loop above, so the text is there to be found. 'Kaputt'
  // lacks the master's {NUM} and fails the check, once near the middle and once near the end of
  // the file.
  for (const char* n : {"6001", "11901"}) {
    const std::string text = std::string("\"Neu: {NUM} ") + n + "\"";
    faulty.replace(faulty.find(text), text.size(), "\"Kaputt\"");
  }
  // Goes in ahead of the last entry whose name starts with STR_11, that is STR_11999, so this
  // entry is met far from STR_2's own.
  faulty.insert(faulty.rfind("msgctxt \"STR_11"),
                "msgctxt \"STR_2.akk\"\nmsgid \"A\"\nmsgstr \"B\"\n\n");
  const struct {
    const std::string& po;
    int status;
  } cases[] = {{po, 0}, {faulty, 1}};
  for (const auto& c : cases) {
    std::vector<ProcessResult> results;
    std::vector<std::string> files;
    // --import-po takes as many threads as it has CPUs.
    for (bool one_cpu : {true, false}) {
      LargeFixture w;
      w.write("de.po", c.po);
      // Empty for the second round, so that run keeps all CPUs. In the first, OneCpu ends with the
      // loop body and the mask is restored before the second round starts.
      std::optional<OneCpu> only;
      if (one_cpu) only.emplace();
      results.push_back(w.run({"--import-po=de.po", "lang/de.txt"}));
      files.push_back(w.read("lang/de.txt"));
    }
    EXPECT_EQ(c.status, results[0].status) << results[0].err;
    EXPECT_NE(std::string::npos, results[0].err.find("STR_NONE")) << results[0].err;
    // results[0] is the run on one CPU; the other has to match it in status, in the text and order
    // of its messages, and in the file it leaves, for the good and the faulty PO file alike.
    for (size_t k = 1; k < results.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(results[0].status, results[k].status);
      EXPECT_EQ(results[0].err, results[k].err);
      EXPECT_EQ(files[0], files[k]);
    }
  }
}

}  // namespace
}  // namespace lexicomp
