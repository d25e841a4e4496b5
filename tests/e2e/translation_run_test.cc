// Translation runs of the built binary: the merge, the template check and the pack they give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/hex.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;
using Records = std::vector<std::string>;
using namespace std::string_literals;

// Bytes before the first record: 4 of magic, 4 of version, 32 of name, 32 of own name, 16 of ISO
// code, 32 two-byte counts from offset 88 and 4 of plural form from offset 152. The tests below
// use these offsets as plain numbers, so a change of layout has to be followed there too.
constexpr size_t HEADER_SIZE = 156;
const char* const MASTER = "lang/english.txt";
const char* const GERMAN = "lang/german.txt";
const char* const GERMAN_PACK = "lang/german.lng";
// A typed empty list, so that EXPECT_EQ can compare it with what temporary_files() returns and
// print the names of leftovers on a mismatch.
const std::vector<std::string> NO_FILES;

// What is left of a run once its workspace is out of scope. `pack` and `records` stay empty when
// no pack was written, so a test that indexes into `pack` has to check `packed` or the size first.
struct Outcome {
  ProcessResult result;
  bool packed = false;
  std::string pack;
  Records records;
};

// One translation run of `translation` (as lang/german.txt) against `master`.
Outcome translate(const std::string& master, const std::string& translation,
                  std::vector<std::string> options = {}) {
  Workspace ws;
  ws.write(MASTER, master);
  ws.write(GERMAN, translation);
  // The file name goes after the options. `options` is a copy, so the caller's list, such as a
  // table row, keeps its content.
  options.push_back(GERMAN);
  Outcome out;
  out.result = ws.run(options);
  out.packed = ws.exists(GERMAN_PACK);
  if (out.packed) {
    out.pack = ws.read(GERMAN_PACK);
    out.records = pack_records(out.pack);
  }
  // These checks hold for every test that goes through translate(). They are EXPECTs, so a failure
  // here still returns the outcome and the caller's own checks run too.
  EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
  EXPECT_FALSE(ws.exists("table/strings.h"));  // a translation run writes no header
  EXPECT_FALSE(ws.exists("lang/english.lng"));
  return out;
}

// A template mismatch is only a warning, so the status is 0 and a pack is written. STR_A and STR_B
// come out with the master's bytes: 8e is NUM and 88 STRING, so "{NUM} of {STRING}" takes 6. The
// rejected first STR_C does not count as a translation, which is why the second one is accepted
// and not reported as a repeated name.
TEST(TranslationRun, TemplateWarningsDropTheTextAndTheMasterStandsIn) {
  Outcome o = translate("STR_A:{NUM} of {STRING}\nSTR_B:{BLUE}x{SETX 4}\nSTR_C:c\n",
                        "STR_A:{STRING} von {NUM}\n"
                        "STR_B:{RED}y{SETX 4}{SETX 4}\n"
                        "STR_C:{NUM}\n"
                        "STR_C:ok\n");
  EXPECT_EQ(0, o.result.status);
  EXPECT_EQ(
      "lang/german.txt:1: Warning: STR_A: Param idx #0 'STRING' doesn't match with template "
      "command 'NUM'\n"
      "lang/german.txt:1: Warning: STR_A: Param idx #1 'NUM' doesn't match with template "
      "command 'STRING'\n"
      "lang/german.txt:2: Warning: STR_B: template string and language string have a "
      "different # of commands\n"
      "lang/german.txt:2: Warning: STR_B: command 'BLUE' exists in template file but not in "
      "language file\n"
      "lang/german.txt:3: Warning: STR_C: Param idx #0 'NUM' doesn't match with template "
      "command '<empty>'\n",
      o.result.err);
  EXPECT_EQ((Records{"06 8e 20 6f 66 20 88", "04 0f 78 01 04", "02 6f 6b", "end"}), o.records);
}

// Translations are encoded with their master's consumers and switch to the argument each
// numbered one names.
TEST(TranslationRun, NumberedArgumentsSwitch) {
  Outcome o = translate("STR_A:{NUM} {STRING}\nSTR_B:{STRING2} {NUM}\nSTR_C:{STRING} {COMMA}\n",
                        "STR_A:{1:STRING} {0:NUM}\n"
                        "STR_B:{1:NUM} {0:STRING}\n"
                        "STR_C:{0:STRING1} {1:COMMA}\n");
  EXPECT_EQ(0, o.result.status);
  EXPECT_EQ("", o.result.err);
  // 8c switches to the argument slot given by the next byte. In STR_A, slot 1 is the STRING (88)
  // and slot 0 the NUM (8e), so the translation can print them in the opposite order.
  EXPECT_EQ((Records{"07 8c 01 88 20 8c 00 8e",
                     // STRING2 takes two slots, so NUM's offset is 2; STRING gets STRING2's code.
                     "08 8c 02 8e 20 8c 00 85 06",
                     // Numbers equal to the running position need no switch.
                     "03 88 20 8b", "end"}),
            o.records);
}

TEST(TranslationRun, UntranslatedModes) {
  const char* master =
      "##case nom gen\n"
      "STR_A:Hi\n"
      "STR_A.gen:His\n"
      "STR_B:Yo\n"
      "STR_C:Day\n"
      "STR_D:Town\n"
      "STR_D.gen:Towns\n";
  // STR_A gets only a case variant, STR_B a main text; STR_C and STR_D stay untranslated.
  const char* translation = "STR_A.gen:Hallos\nSTR_B:Jo\n";
  // A case table is 9e, the number of cases, then for each one its number, a two-byte length and
  // the text with a closing zero. "gen" is the second declared case, so 02, and "Hallos" with its
  // zero gives 00 07. The main text would follow the table; here nothing does, as the master's
  // "Hi" is not put in beside a translated case.
  const std::string case_only = "9e 01 02 00 07 48 61 6c 6c 6f 73 00";
  const std::string todo = "3c 54 4f 44 4f 3e 20 ";
  // With no translation at all, the master's table and main text are both taken: 5 bytes of table
  // head, 6 for "Towns" and its zero, and 4 for "Town" make the 0f of the record.
  const std::string master_d = "9e 01 02 00 06 54 6f 77 6e 73 00 54 6f 77 6e";
  const Records plain = {"0c " + case_only, "02 4a 6f", "03 44 61 79", "0f " + master_d, "end"};
  // The mark precedes the case table and counts in the record's size.
  const Records marked = {"13 " + todo + case_only, "02 4a 6f", "0a " + todo + "44 61 79",
                          "16 " + todo + master_d, "end"};
  // The lines are those of the main definitions in the master. STR_A is listed although its
  // genitive is translated: only a main text makes a string count as translated.
  const std::string warnings =
      "lang/english.txt:2: Warning: 'STR_A' is untranslated\n"
      "lang/english.txt:5: Warning: 'STR_C' is untranslated\n"
      "lang/english.txt:6: Warning: 'STR_D' is untranslated\n";
  const struct {
    std::vector<std::string> options;
    // A reference, so `plain` and `marked` have to be declared before the table and outlive it.
    const Records& records;
    std::string err;
  } cases[] = {
      {{}, plain, ""},
      {{"-t"}, marked, ""},
      {{"--todo"}, marked, ""},
      {{"-w"}, plain, warnings},
      {{"-t", "--warning"}, plain, warnings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "none" : c.options.back());
    Outcome o = translate(master, translation, c.options);
    EXPECT_EQ(0, o.result.status);
    EXPECT_EQ(c.err, o.result.err);
    EXPECT_EQ(c.records, o.records);
  }
}

// The worked example of a pack: a master pair with a case table, and a translated main text
// that drops the master's cases.
TEST(TranslationRun, TodoMarksAnUntranslatedStringOfTheWorkedExample) {
  Outcome o = translate("##case nom gen\nSTR_A:Hi\n##id 2\nSTR_C:Town\nSTR_C.gen:Towns\n",
                        "STR_C:Stadt\n", {"-t"});
  EXPECT_EQ(0, o.result.status);
  EXPECT_EQ("", o.result.err);
  // After the header come 1 + 9 bytes for STR_A, one zero byte for the unused id 1, 1 + 5 for
  // "Stadt" and the end byte.
  ASSERT_EQ(HEADER_SIZE + 10 + 1 + 6 + 1, o.pack.size());
  // The first count is 3 and not 2, because "##id 2" leaves a gap at id 1 that still takes a
  // record. The second count is 0.
  EXPECT_EQ("03 00 00 00", hex(o.pack.substr(88, 4)));
  EXPECT_EQ((Records{"09 3c 54 4f 44 4f 3e 20 48 69", "00", "05 53 74 61 64 74", "end"}),
            o.records);
}

// Only STR_B is translated, so STR_A's two-form list has to be fitted: form 1 takes one text and
// keeps "a", form 3 takes three and form 8 four, both repeating the last one, "b". In the record,
// 8d is followed by the argument slot, the number of texts, their lengths and then the texts: 00
// 03 01 01 01 61 62 62 for form 3. The warning comes without -w.
TEST(TranslationRun, PluralListsOfUntranslatedStringsAreFittedToTheForm) {
  const char* master = "STR_A:{NUM} {P a b}\nSTR_B:{NUM} {P x y}\n";
  const struct {
    int form;
    const char* str_b;
    const char* str_a_record;
    const char* str_b_record;
  } cases[] = {
      {1, "{NUM} {P x}", "07 8e 20 8d 00 01 01 61", "07 8e 20 8d 00 01 01 78"},
      {3, "{NUM} {P x y z}", "0b 8e 20 8d 00 03 01 01 01 61 62 62",
       "0b 8e 20 8d 00 03 01 01 01 78 79 7a"},
      {8, "{NUM} {P x y z w}", "0d 8e 20 8d 00 04 01 01 01 01 61 62 62 62",
       "0d 8e 20 8d 00 04 01 01 01 01 78 79 7a 77"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    Outcome o =
        translate(master, "##plural " + std::to_string(c.form) + "\nSTR_B:" + c.str_b + "\n");
    EXPECT_EQ(0, o.result.status);
    EXPECT_EQ(
        "lang/english.txt:1: Warning: 'STR_A' is untranslated. Tweaking english string to allow "
        "compilation for plural forms\n",
        o.result.err);
    // Stops here when there is no pack, since pack[152] below would then index an empty string.
    ASSERT_TRUE(o.packed);
    EXPECT_EQ((Records{c.str_a_record, c.str_b_record, "end"}), o.records);
    // The low byte of the plural form in the header.
    EXPECT_EQ(c.form, o.pack[152]);
  }
}

// Texts that the translation gives, a copy of the master text included, must fit exactly.
TEST(TranslationRun, TranslatedPluralListsAreStrictAndTheOldPackSurvives) {
  const char* master = "##case nom\nSTR_A:{NUM} {P a b}\n";
  // STR_A:: gives ":" as the text, which stands for the master's own; unlike an untranslated
  // string, it is not fitted to the form. The third case shows that a case variant is checked as
  // strictly as a main text, and that its six texts are reported as 5, one past the four expected.
  const struct {
    const char* translation;
    const char* err;
  } cases[] = {
      {"##plural 3\n\nSTR_A:{NUM} {P x y}\n",
       "lang/german.txt:3: FATAL: STR_A: Invalid number of plural forms. Expecting 3, found 2.\n"},
      {"##plural 1\nSTR_A::\n",
       "lang/german.txt:2: FATAL: STR_A: Invalid number of plural forms. Expecting 1, found 2.\n"},
      {"##plural 8\nSTR_A.nom:{NUM} {P a b c d e f}\n",
       "lang/english.txt:2: Warning: 'STR_A' is untranslated\n"
       "lang/german.txt:2: FATAL: STR_A: Invalid number of plural forms. Expecting 4, found 5.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.translation);
    Workspace ws;
    ws.write(MASTER, master);
    ws.write(GERMAN, c.translation);
    // The s suffix keeps the bytes after the embedded zero; a plain literal would end at "old" and
    // the comparison would miss damage to the rest.
    const std::string old_pack = "old\0pack\n"s;
    ws.write(GERMAN_PACK, old_pack);
    ProcessResult r = ws.run({"-w", GERMAN});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(old_pack, ws.read(GERMAN_PACK));
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
  }
}

TEST(TranslationRun, HeaderTakesTheTranslationsPragmasOverTheMasters) {
  Workspace ws;
  ws.write(MASTER,
           "##name English\n##ownname English (UK)\n##isocode en_GB\n##plural 0\nSTR_A:{NUM}\n");
  ws.write(GERMAN, "##name German\n##isocode de_DE\n##plural 2\nSTR_A:{NUM}!\n");
  // A run without arguments packs the master itself, which a translation run does not do.
  ASSERT_EQ(0, ws.run().status);  // the master run's pack, for its version
  ProcessResult r = ws.run({GERMAN});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  std::string master_pack = ws.read("lang/english.lng");
  std::string pack = ws.read(GERMAN_PACK);
  ASSERT_EQ(HEADER_SIZE + 3 + 1, pack.size());
  EXPECT_EQ("4c 41 4e 47", hex(pack.substr(0, 4)));
  // The version is compared with that of the master's pack and not with a fixed value: what
  // matters is that the two packs agree.
  EXPECT_EQ(hex(master_pack.substr(4, 4)), hex(pack.substr(4, 4)));
  EXPECT_EQ(std::string("German") + std::string(26, '\0'), pack.substr(8, 32));
  // The translation has no ##ownname, so the master's is kept. The name, ISO code and plural form
  // are given in both files, and there the translation's win.
  EXPECT_EQ(std::string("English (UK)") + std::string(20, '\0'), pack.substr(40, 32));
  EXPECT_EQ(std::string("de_DE") + std::string(11, '\0'), pack.substr(72, 16));
  EXPECT_EQ("01 00", hex(pack.substr(88, 2)));
  EXPECT_EQ(std::string(62, '\0'), pack.substr(90, 62));
  EXPECT_EQ("02 00 00 00", hex(pack.substr(152, 4)));
  EXPECT_EQ((Records{"02 8e 21", "end"}), pack_records(pack));
}

TEST(TranslationRun, PackIsNamedAfterTheTranslationFile) {
  // Only a final ".txt" in lower case is replaced; any other name gets ".lng" appended. The dot in
  // "lang.new" belongs to the directory and must not be taken for the start of an extension.
  const struct {
    const char* file;
    const char* pack;
  } cases[] = {
      {"lang/german.txt", "lang/german.lng"},
      {"lang/german", "lang/german.lng"},
      {"lang/german.TXT", "lang/german.TXT.lng"},
      {"lang.new/german", "lang.new/german.lng"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Workspace ws;
    ws.write(MASTER, "STR_A:a\n");
    ws.write(c.file, "STR_A:b\n");
    ProcessResult r = ws.run({c.file});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    ASSERT_TRUE(ws.exists(c.pack));
    EXPECT_EQ((Records{"01 62", "end"}), pack_records(ws.read(c.pack)));
    EXPECT_EQ("STR_A:b\n", ws.read(c.file));
  }
}

// The name is looked up before the case: "nom" is not declared here, yet STR_GONE.nom gives the
// same warning and not the fatal "Invalid case-name" that a known string would get. The lines
// after it are still merged, as STR_B shows.
TEST(TranslationRun, NameMissingFromTheMasterOnlyWarns) {
  Outcome o = translate("STR_A:a\nSTR_B:b\n", "STR_A:x\nSTR_GONE:y\nSTR_GONE.nom:z\nSTR_B:w\n");
  EXPECT_EQ(0, o.result.status);
  EXPECT_EQ(
      "lang/german.txt:2: Warning: String name 'STR_GONE' does not exist in master file\n"
      "lang/german.txt:3: Warning: String name 'STR_GONE' does not exist in master file\n",
      o.result.err);
  EXPECT_EQ((Records{"01 78", "01 77", "end"}), o.records);
}

TEST(TranslationRun, ErrorsInEitherFileStopTheRunAfterBothAreRead) {
  // The translation is read even when the master has errors, so one run reports the faults of
  // both. FOO appears a second time, under the translation's line, because the template check
  // walks the master's text again when it meets STR_B. No pack is begun after an error, and the
  // old one keeps its bytes.
  const struct {
    const char* what;
    const char* master;
    const char* translation;
    const char* err;
  } cases[] = {
      {"master errors", "STR_A:a\nSTR_A:b\nSTR_B:{FOO}\n", "STR_X:x\nSTR_B:{BAR}\n",
       "lang/english.txt:2: Error: String name 'STR_A' is used multiple times\n"
       "lang/english.txt:3: Error: Undefined command 'FOO'\n"
       "lang/german.txt:1: Warning: String name 'STR_X' does not exist in master file\n"
       "lang/german.txt:2: Error: Undefined command 'FOO'\n"
       "lang/german.txt:2: Error: Undefined command 'BAR'\n"},
      {"a repeated translation", "STR_A:a\n", "STR_A:x\nSTR_A:y\n",
       "lang/german.txt:2: Error: String name 'STR_A' is used multiple times\n"},
      {"a broken translated command", "STR_A:{NUM}\n", "STR_A:{NUM\n",
       // The walk ends at the error, so the check no longer sees the consumer.
       "lang/german.txt:1: Error: Missing } from command 'NUM'\n"
       "lang/german.txt:1: Warning: STR_A: Param idx #0 '<empty>' doesn't match with template "
       "command 'NUM'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write(MASTER, c.master);
    ws.write(GERMAN, c.translation);
    ws.write(GERMAN_PACK, "old pack");
    ProcessResult r = ws.run({"-t", GERMAN});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("old pack", ws.read(GERMAN_PACK));
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
  }
}

TEST(TranslationRun, FatalReportsLeaveTheOldPackAlone) {
  const struct {
    const char* what;
    const char* master;
    const char* translation;
    const char* err;
  } cases[] = {
      {"missing translation file", "STR_A:a\n", nullptr,
       "lang/german.txt:0: FATAL: Cannot open file\n"},
      {"undeclared case in the translation", "STR_A:a\n", "STR_A.xyz:b\n",
       "lang/german.txt:1: FATAL: Invalid case-name 'xyz'\n"},
      {"bad argument number in the translation", "STR_A:{NUM}\n", "STR_A:{1:BLUE}\n",
       "lang/german.txt:1: FATAL: Non consumer param can't have a paramindex\n"},
      {"master fault found by the template check", "STR_A:a\nSTR_B:{1:SETX 1}\n", "STR_B:x\n",
       "lang/german.txt:1: FATAL: Non consumer param can't have a paramindex\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write(MASTER, c.master);
    if (c.translation != nullptr) ws.write(GERMAN, c.translation);
    ws.write(GERMAN_PACK, "old pack");
    ProcessResult r = ws.run({GERMAN});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("old pack", ws.read(GERMAN_PACK));
  }
}

// Messages of the pack writer name the file and line of the text being encoded; those about
// a string as a whole name its master definition.
TEST(TranslationRun, PackMessagesPointAtTheTextBeingEncoded) {
  Outcome o = translate("##case nom\nSTR_A:{NUM}\nSTR_B:{COMMA z}\nSTR_B.nom:{COMMA q}\n",
                        "\nSTR_A.nom:{NUM x}\nSTR_A:{NUM y}\n", {"-w"});
  EXPECT_EQ(0, o.result.status);
  EXPECT_EQ(
      "lang/german.txt:2: Warning: Ignoring trailing letters in command\n"
      "lang/german.txt:3: Warning: Ignoring trailing letters in command\n"
      "lang/english.txt:3: Warning: 'STR_B' is untranslated\n"
      "lang/english.txt:4: Warning: Ignoring trailing letters in command\n"
      "lang/english.txt:3: Warning: Ignoring trailing letters in command\n",
      o.result.err);
  EXPECT_EQ((Records{"08 9e 01 01 00 02 8e 00 8e", "08 9e 01 01 00 02 8b 00 8b", "end"}),
            o.records);
}

TEST(TranslationRun, OddBytesInTheTranslation) {
  const struct {
    const char* what;
    // A std::string and not a const char*, because one case has zero bytes inside it.
    std::string translation;
    Records records;
    std::string err;
  } cases[] = {
      {"empty file", "", {"01 61", "01 62", "end"}, ""},
      {"CRLF line ends and no final line feed",
       "STR_A:Hallo\r\nSTR_B:Welt",
       {"05 48 61 6c 6c 6f", "04 57 65 6c 74", "end"},
       ""},
      {"a zero byte ends the content of its line",
       "STR_A:Hal\0lo\n\0STR_B:x\nSTR_B:Welt\n"s,
       {"03 48 61 6c", "04 57 65 6c 74", "end"},
       ""},
      {"a lone carriage return does not end a line",
       "STR_A:a\rSTR_B:b\n",
       {"09 61 0d 53 54 52 5f 42 3a 62", "01 62", "end"},
       ""},
      {"high bytes pass through, in texts and names",
       "STR_A:Gr\xfc\xdf\xe9\n\xff\xfe{\x01:\x80\n",
       {"05 47 72 fc df e9", "01 62", "end"},
       "lang/german.txt:2: Warning: String name '\xff\xfe{\x01' does not exist in master file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = translate("STR_A:a\nSTR_B:b\n", c.translation);
    EXPECT_EQ(0, o.result.status);
    EXPECT_EQ(c.err, o.result.err);
    EXPECT_EQ(c.records, o.records);
  }
}

// The translation's pack is replaced as a whole or not at all.
TEST(TranslationRun, WriteAndRenameFailuresLeaveTheOldPack) {
  const struct {
    const char* what;
    void (*prepare)(const Workspace&);
    // 100 is less than HEADER_SIZE, so no pack can fit; 0 lets the run get as far as the rename.
    long file_size_limit;
    const char* err;
  } cases[] = {
      {"temporary file on a full device", [](const Workspace&) {}, 100,
       "lang/german.txt:1: FATAL: can't write lang/german.lng\n"},
      {"the pack's place is a directory",
       [](const Workspace& ws) {
         // The old pack was written as a file just before, and has to go before a directory can
         // take its name. The entry "x" keeps that directory from being empty.
         fs::remove(ws.path() / GERMAN_PACK);
         fs::create_directories(ws.path() / GERMAN_PACK / "x");
       },
       0, "lang/german.txt:1: FATAL: rename() failed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write(MASTER, "STR_A:a\n");
    ws.write(GERMAN, "STR_A:b\n");
    ws.write(GERMAN_PACK, "old pack");
    c.prepare(ws);
    ProcessResult r = ws.run({GERMAN}, c.file_size_limit);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    // In the directory case there is no old pack left to compare; only the status, the message and
    // the absence of temporary files count.
    if (fs::is_regular_file(ws.path() / GERMAN_PACK)) {
      EXPECT_EQ("old pack", ws.read(GERMAN_PACK));
    }
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
  }
}

TEST(TranslationRun, ReadOnlyDirectoryKeepsTheOldPack) {
  Workspace ws;
  ws.write(MASTER, "STR_A:a\n");
  ws.write(GERMAN, "STR_A:b\n");
  ws.write(GERMAN_PACK, "old pack");
  // Made after the files are written, as they could not be created in the directory afterwards.
  // Being declared after `ws`, it is also destroyed before it.
  testing_support::ReadOnlyDirectory read_only(ws.path() / "lang");
  if (!read_only.active()) GTEST_SKIP() << "no way to make a directory read-only here";
  ProcessResult r = ws.run({GERMAN});
  EXPECT_EQ(1, r.status);
  // "can't open" and not "can't write": the run fails before any byte of the new pack is written.
  EXPECT_EQ("lang/german.txt:1: FATAL: can't open lang/german.lng\n", r.err);
  EXPECT_EQ("old pack", ws.read(GERMAN_PACK));
  EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
}

}  // namespace
}  // namespace lexicomp
