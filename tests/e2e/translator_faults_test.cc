// What a translator's faults give, end to end: a gendered string left out, and --keep-going,
// which lists every fatal problem of a run instead of the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/hex.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::Workspace;
using Records = std::vector<std::string>;

const char* const MASTER = "lang/english.txt";
const char* const GERMAN = "lang/german.txt";
const char* const GERMAN_PACK = "lang/german.lng";
const char* const OLD = "old bytes";

// A string left out is filled from the master. Its gender choices are fitted to the
// translation's genders, as its plural lists are, with a warning each; the file's own texts
// keep the fatal reports.
TEST(TranslatorFaults, ALeftOutGenderedStringIsFittedToTheTranslationsGenders) {
  Workspace ws;
  ws.write(MASTER,
           "##gender male female\nSTR_A:a\nSTR_PRESIDENT:{G=female}President\n"
           "STR_SAID:{G he she} {STRING}\nSTR_KEPT:{G=male}x\n");
  ws.write(GERMAN, "##gender m f n\n##gender male\nSTR_A:A\n");
  ProcessResult r = ws.run({GERMAN});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "lang/english.txt:3: Warning: 'STR_PRESIDENT' is untranslated. Leaving out english "
      "gender 'female', which the language does not have\n"
      "lang/english.txt:4: Warning: 'STR_SAID' is untranslated. Fitting english gender list of "
      "2 words to the language's 4 genders\n",
      r.err);
  // The pick of a gender the translation also has stays: 'male' is its fourth.
  EXPECT_EQ((Records{"01 41", "09 50 72 65 73 69 64 65 6e 74",
                     "15 85 0d 00 04 02 03 03 03 68 65 73 68 65 73 68 65 73 68 65 20 88",
                     "03 87 03 78", "end"}),
            pack_records(ws.read(GERMAN_PACK)));

  // Translated, the same texts are the file's own faults.
  ws.write(GERMAN, "##gender m f n\nSTR_PRESIDENT:{G=female}Praesident\n");
  r = ws.run({GERMAN});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/german.txt:2: FATAL: G argument 'female' invalid\n", r.err);
}

// One fault of each fatal kind a translation can hold, each in a line of its own, in master
// order: the pragmas', the reader's, the template check's and the encoder's.
std::string faulty_translation() {
  std::string many_commands;
  for (int i = 0; i < 33; ++i) many_commands += "{BLUE}";
  return "##plural 0\n##gender m f n\n##case acc\n"
         "##plural 9\n"
         "##gender a b c d e f\n"
         "##frobnicate\n"
         "STR_APPLE.gen:Apfel\n"
         "STR_ITEMS:{NUM} {P Ding}\n"
         "STR_NONE:{NUM} {P}\n"
         "STR_PRESIDENT:{G=w}Praesidentin\n"
         "STR_SAID:{G er sie} sagte {STRING}\n"
         "STR_COST:{CURRENCY} fuer {1STRING}\n"
         "STR_TITLE:{BLUE.acc}Titel\n"
         "STR_WORDS:{NUM} {P Ding " +
         std::string(300, 'x') +
         "}\n"
         "STR_FIRST:{1:BLUE}Erste\n"
         "STR_TWO:{40:NUM} von {COMMA}\n"
         "STR_TWO:{0:NUM} von {0:COMMA}\n"
         "STR_MANY:" +
         many_commands +
         "Viele\n"
         "STR_FAR:{NUM} {P 40 Ding Dinge}\n"
         "STR_LONG:" +
         std::string(17000, 'y') +
         "\n"
         "STR_LAST:Letzte\n";
}

const char* const FAULTS_MASTER =
    "##plural 0\n##gender male female\n##case nom\n"
    "STR_APPLE:Apple\nSTR_ITEMS:{NUM} {P item items}\nSTR_NONE:{NUM} {P item items}\n"
    "STR_PRESIDENT:{G=female}President\nSTR_SAID:{G he she} said {STRING}\n"
    "STR_COST:{CURRENCY} for {STRING}\nSTR_TITLE:{BLUE}Title\nSTR_WORDS:{NUM} {P item items}\n"
    "STR_FIRST:{BLUE}First\nSTR_TWO:{NUM} of {COMMA}\nSTR_MANY:{BLUE}Many\n"
    "STR_FAR:{NUM} {P item items}\nSTR_LONG:Long\nSTR_LAST:Last\n";

const char* const EVERY_FAULT =
    "lang/german.txt:4: FATAL: Invalid pluralform 9\n"
    "lang/german.txt:5: FATAL: Too many genders, max 8\n"
    "lang/german.txt:6: FATAL: unknown pragma 'frobnicate'\n"
    "lang/german.txt:7: FATAL: Invalid case-name 'gen'\n"
    "lang/german.txt:8: FATAL: STR_ITEMS: Invalid number of plural forms. Expecting 2, found 1.\n"
    "lang/german.txt:9: FATAL: STR_NONE: No plural words\n"
    "lang/german.txt:10: FATAL: G argument 'w' invalid\n"
    "lang/german.txt:11: FATAL: Bad # of arguments for gender command\n"
    "lang/german.txt:12: FATAL: missing arg #\n"
    "lang/german.txt:13: FATAL: Command 'BLUE' can't have a case\n"
    "lang/german.txt:14: FATAL: param command too long\n"
    "lang/german.txt:15: FATAL: Non consumer param can't have a paramindex\n"
    "lang/german.txt:16: FATAL: invalid param idx 40\n"
    "lang/german.txt:17: FATAL: duplicate param idx 0\n"
    "lang/german.txt:18: FATAL: too many commands in string, max 32\n"
    "lang/german.txt:19: FATAL: invalid argidx 40\n"
    "lang/german.txt:20: FATAL: Put buffer too small\n";

TEST(KeepGoing, OneRunListsEveryFatalProblemInFileOrderAndWritesNothing) {
  Workspace ws;
  ws.write(MASTER, FAULTS_MASTER);
  ws.write(GERMAN, faulty_translation());
  ws.write(GERMAN_PACK, OLD);

  // Without it, the first fault ends the run.
  ProcessResult r = ws.run({GERMAN});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/german.txt:4: FATAL: Invalid pluralform 9\n", r.err);

  // The faults are met by different passes, yet are shown as the file has them; a fault that
  // ended its line leaves the next line of the same string to be read.
  r = ws.run({"--keep-going", "--stats", GERMAN});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(EVERY_FAULT, r.err);
  EXPECT_EQ(OLD, ws.read(GERMAN_PACK));
  EXPECT_EQ(
      "lang/english.txt: 14 strings, 0 case variants, version 0xFF3EB2F7 [check]\n"
      "lang/german.txt: 7 of 14 strings translated (50.0%), 7 untranslated (0 rejected, 7 "
      "missing), 0 unknown [fatal]\n",
      r.out);

  // The status page lists them all, in the same order, and says the counts are the whole
  // file's.
  r = ws.run({"--keep-going", "--report=status.html", GERMAN});
  EXPECT_EQ(EVERY_FAULT, r.err);
  const std::string page = ws.read("status.html");
  std::string listed;
  for (size_t at = page.find("<tr><td>lang/german.txt:"); at != std::string::npos;
       at = page.find("<tr><td>lang/german.txt:", at + 1)) {
    size_t line = at + std::string("<tr><td>lang/german.txt:").size();
    listed += page.substr(line, page.find('<', line) - line) + " ";
  }
  EXPECT_EQ("4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ", listed);
  EXPECT_NE(std::string::npos,
            page.find("fatal problems, each of which ended only its text; nothing written"));

  // The same under --all, where the other translations are written.
  ws.write("lang/french.txt", "##gender male female\nSTR_APPLE:Pomme\n");
  r = ws.run({"--all", "--keep-going"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(EVERY_FAULT, r.err);
  EXPECT_EQ(OLD, ws.read(GERMAN_PACK));
  EXPECT_TRUE(ws.exists("lang/french.lng"));
  EXPECT_TRUE(ws.exists("lang/english.lng"));
}

// The master's faults are met by its reading, its version pass and its pack's encoding; each
// is shown once, in file order, and neither the pack nor the header is written.
TEST(KeepGoing, AFaultyMasterWritesNothingAndItsFaultsShowOnce) {
  Workspace ws;
  ws.write(MASTER,
           "##case nom\nSTR_A:{SETX ten}a\n##nonsense\nSTR_B:{FOO}b\nSTR_C:{NUM}\n"
           "STR_C.nom:{NUM}{NUM}\nSTR_B:again\nSTR_D:{1STRING}\nSTR_E:e\n");
  ws.write("lang/english.lng", OLD);
  ws.write("table/strings.h", OLD);
  const std::string faults =
      "lang/english.txt:2: FATAL: SetX param invalid\n"
      "lang/english.txt:3: FATAL: unknown pragma 'nonsense'\n"
      "lang/english.txt:4: Error: Undefined command 'FOO'\n"
      "lang/english.txt:6: FATAL: STR_C: No argument exists at position 1\n"
      "lang/english.txt:7: Error: String name 'STR_B' is used multiple times\n"
      "lang/english.txt:8: FATAL: missing arg #\n";
  ProcessResult r = ws.run({"--keep-going"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(faults, r.err);
  EXPECT_EQ(OLD, ws.read("lang/english.lng"));
  EXPECT_EQ(OLD, ws.read("table/strings.h"));

  // A translation of it shows the master's faults once, then its own, and is not written.
  ws.write(GERMAN, "STR_B:{BLUE}b\nSTR_E:{1:BLUE}e\n");
  r = ws.run({"--keep-going", GERMAN});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/english.txt:3: FATAL: unknown pragma 'nonsense'\n"
      "lang/english.txt:4: Error: Undefined command 'FOO'\n"
      "lang/english.txt:7: Error: String name 'STR_B' is used multiple times\n"
      "lang/english.txt:8: FATAL: missing arg #\n"
      // Then the translation's: its reading, then the encoding of what falls back to the
      // master, which meets the master's faults that only encoding finds.
      "lang/german.txt:2: FATAL: Non consumer param can't have a paramindex\n"
      "lang/english.txt:2: FATAL: SetX param invalid\n"
      "lang/english.txt:6: FATAL: STR_C: No argument exists at position 1\n",
      r.err);
  EXPECT_FALSE(ws.exists(GERMAN_PACK));
}

// What is not in a text still ends the run: a file that cannot be read.
TEST(KeepGoing, AnUnreadableFileStillEndsItsRun) {
  Workspace ws;
  ws.write(MASTER, "STR_A:a\n");
  ProcessResult r = ws.run({"--keep-going", "lang/missing.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/missing.txt:0: FATAL: Cannot open file\n", r.err);
}

}  // namespace
}  // namespace lexicomp
