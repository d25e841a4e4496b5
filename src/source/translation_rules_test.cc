/*
 * Runs small master and translation texts through the language reader and compares the merged
 * result, as strings, with what each input should give. Merge reads the master first, then the
 * translation into the same run. The helper functions flatten the translated slots and the
 * master's entries into text, so one comparison covers texts, line numbers and case variants
 * together. Messages are compared whole as well, so an extra or missing warning fails a row just
 * as a wrong text does.
 */
#include "source/translation_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "source/language_reader.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

constexpr const char* MASTER =
    "##case nom gen\n"
    "A:plain\n"
    "B:{NUM} items\n"
    "C:{STRING} here\n"
    "C.nom:plain nom\n";

// Walks the list from its head, so the output shows newest first. Each item brings its own leading
// space, and an empty list adds nothing to the line.
std::string variants(const CaseList& cases) {
  std::string out;
  for (const CaseVariant& v : cases) {
    out += " [" + std::to_string(v.case_index) + "@" + std::to_string(v.line) + "=" + v.text + "]";
  }
  return out;
}

// "name=text@line [case@line=text]..." per used slot; "-" for no translated main text.
std::string translations(const Run& run) {
  std::string out;
  for_each_string(run.master->table, [&](uint32_t id, const StringEntry& slot) {
    // Translations live in the run, indexed by the master's id, not in the table. The main text
    // may be null while case variants exist, as in "A=- [1@1=:]".
    const TranslatedString& own = run.translation.strings[id];
    out += std::string(slot.name) + "=";
    out += own.text ? std::string(own.text) + "@" + std::to_string(own.line) : "-";
    out += variants(own.cases) + "\n";
  });
  return out;
}

// Everything the master file put into the table, which the merge must leave alone.
std::string master_fields(const StringTable& table) {
  // A gives "0 A@2=plain", for example. The entries' name_size and parsed fields are left out, so
  // a change to those goes unnoticed here.
  std::string out;
  for_each_string(table, [&](uint32_t, const StringEntry& slot) {
    out += std::to_string(slot.id) + " " + std::string(slot.name) + "@" +
           std::to_string(slot.line) + "=" + slot.master_text + variants(slot.master_cases) + "\n";
  });
  return out;
}

// The master has to be read before the translation, whose names are looked up in it. The snapshot
// is taken between the two reads and owns its characters, so later changes to the table can't
// alter it.
struct Merge {
  explicit Merge(const std::string& translation) {
    read_language_text(t.run, "lang/english.txt", MASTER, true);
    master_before = master_fields(t.table);
    read_language_text(t.run, "lang/de.txt", translation, false);
  }
  TestRun t;
  std::string master_before;
};

TEST(ApplyTranslationRules, Merge) {
  const struct {
    const char* what;
    const char* translation;
    const char* translations;
    const char* messages;
  } cases[] = {
      {"nothing translated", "", "A=-\nB=-\nC=-\n", ""},
      {"texts that agree are taken with their lines", "\nB:{NUM} Dinge\nA:schlicht\n",
       "A=schlicht@3\nB={NUM} Dinge@2\nC=-\n", ""},
      {"unknown names only warn, case lines by their base name", "Z:x\nZ.nom:y\nA:a\n",
       "A=a@3\nB=-\nC=-\n",
       "lang/de.txt:1: Warning: String name 'Z' does not exist in master file\n"
       "lang/de.txt:2: Warning: String name 'Z' does not exist in master file\n"},
      {"a second main translation is an error and the first stays", "A:eins\nA:zwei\n",
       "A=eins@1\nB=-\nC=-\n", "lang/de.txt:2: Error: String name 'A' is used multiple times\n"},
      {"a lone ':' copies the master text unchecked and without its cases", "B::\nC::   \nA:: \n",
       "A=plain@3\nB={NUM} items@1\nC={STRING} here@2\n", ""},
      {"a blank before the second ':' makes an ordinary text", "A: :\nB: :\n", "A= :@1\nB=-\nC=-\n",
       "lang/de.txt:2: Warning: B: Param idx #0 '<empty>' doesn't match with template command "
       "'NUM'\n"},
      {"a ':' with more behind it is an ordinary text", "A::x\nB::{NUM}\n",
       "A=:x@1\nB=:{NUM}@2\nC=-\n", ""},
      {"a lone ':' after a translation is a repetition", "A:x\nA::\n", "A=x@1\nB=-\nC=-\n",
       "lang/de.txt:2: Error: String name 'A' is used multiple times\n"},
      {"a lone ':' on a case line is an ordinary text", "A.nom::\nB.nom::\n",
       "A=- [1@1=:]\nB=-\nC=-\n",
       "lang/de.txt:2: Warning: B: Param idx #0 '<empty>' doesn't match with template command "
       "'NUM'\n"},
      {"a rejected text leaves room for a corrected one", "B:Dinge\nB:{NUM} Dinge\n",
       "A=-\nB={NUM} Dinge@2\nC=-\n",
       "lang/de.txt:1: Warning: B: Param idx #0 '<empty>' doesn't match with template command "
       "'NUM'\n"},
      {"case lines are checked against the base string's master text",
       "C.nom:plain nom\nC.gen:{STRING} gen\n", "A=-\nB=-\nC=- [2@2={STRING} gen]\n",
       "lang/de.txt:1: Warning: C: Param idx #0 '<empty>' doesn't match with template command "
       "'STRING'\n"},
      {"case lines in any order around the main text, newest first, repeats kept",
       "C.gen:{STRING} g1\nC.nom:{STRING1} n\nC:{STRING} base\nC.gen:{STRING} g2\n",
       "A=-\nB=-\nC={STRING} base@3 [2@4={STRING} g2] [1@2={STRING1} n] [2@1={STRING} g1]\n", ""},
      {"a translation's case names follow the master's", "##case dat\nA.dat:dem\n",
       "A=- [3@2=dem]\nB=-\nC=-\n", ""},
  };
  // Each row builds its own Merge, so no text or message carries over to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Merge m(c.translation);
    EXPECT_EQ(c.translations, translations(m.t.run));
    EXPECT_EQ(c.messages, m.t.messages);
    EXPECT_EQ(m.master_before, master_fields(m.t.table));
  }
}

TEST(ApplyTranslationRules, UndeclaredCaseIsFatalOnlyOnceTheTextPasses) {
  // The text lacks B's {NUM}, so it is dropped with a warning before the unknown case name is
  // looked at.
  Merge rejected("B.xyz:no number\n");
  EXPECT_EQ(
      "lang/de.txt:1: Warning: B: Param idx #0 '<empty>' doesn't match with template command "
      "'NUM'\n",
      rejected.t.messages);

  // Merge can't be used here: a throw in its constructor would leave no object whose messages and
  // translations could be inspected.
  TestRun t;
  read_language_text(t.run, "lang/english.txt", MASTER, true);
  EXPECT_THROW(read_language_text(t.run, "lang/de.txt", "A:a\nB.xyz:{NUM} Dinge\n", false),
               FatalError);
  EXPECT_EQ("lang/de.txt:2: FATAL: Invalid case-name 'xyz'\n", t.messages);
  EXPECT_STREQ("a", t.run.translation.strings[0].text);
  EXPECT_TRUE(t.run.translation.strings[1].cases.empty());
}

}  // namespace
}  // namespace lexicomp
