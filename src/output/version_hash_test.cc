#include "output/version_hash.h"

#include <gtest/gtest.h>

#include "source/language_reader.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

uint32_t version_of(const std::string& master, std::string* messages = nullptr) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", master, true);
  compute_version(t.run);
  if (messages != nullptr) *messages = t.messages;
  return t.run.master->version_hash;
}

TEST(MixText, Examples) {
  EXPECT_EQ(0x6ADBED08u, mix_text(0, "abc"));
  EXPECT_EQ(0xA152411Bu, mix_text(0, "\xE9"));  // sign-widened
  EXPECT_EQ(0x12345678u, mix_text(0x12345678, ""));
}

TEST(ComputeVersion, WorkedExamples) {
  EXPECT_EQ(0x11E67D5Cu, version_of("STR_A:Costs {CURRENCY}\nSTR_B:Line{}{CURRENCY}\n"));
  EXPECT_EQ(0x35CF862Au, version_of("STR_A:{CURRENCY}{NUM}\n"));
  EXPECT_EQ(0x3D9236B2u, version_of("STR_A:{NUM}{CURRENCY}\n"));
  EXPECT_EQ(0xA09EEF09u,
            version_of("STR_A:a\nSTR_B:b\n##id 3\nSTR_C:c\n##id 0x7FF\nSTR_D:d\nSTR_E:e\n"));
  EXPECT_EQ(0u, version_of(""));
  EXPECT_EQ(0u, version_of("A:no counted {NBSP} command\n"));
  EXPECT_EQ(0u, version_of(":an empty name contributes nothing\n"));
}

TEST(ComputeVersion, WhatDoesAndDoesNotEnter) {
  const char* base = "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_B:y\n";
  const uint32_t h = version_of(base);
  const char* unchanged[] = {
      "##case nom\nXTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_B:y\n",  // first character
      "##case nom\nSTR_A:other {SETX 20}{NUM}{STRING}\nSTR_B:zz\n",   // text, param, number, case
      "##case nom\nSTR_A:x {}{SETX 10}{{}{NUM}{NBSP}{P a b}{G x y}{STRING}\nSTR_B:y\n",  // uncounted
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_A.nom:{BLUE}\nSTR_B:y\n",   // cases
  };
  for (const char* master : unchanged) {
    SCOPED_TRACE(master);
    EXPECT_EQ(h, version_of(master));
  }
  const char* changed[] = {
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_C:y\n",        // later name character
      "##case nom\nSTR_A:x {SETX 10}{1:COMMA}{STRING.nom}\nSTR_B:y\n",      // exchanged command
      "##case nom\nSTR_A:x {SETX 10}{STRING.nom}{1:NUM}\nSTR_B:y\n",        // order of commands
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}{BLUE}\nSTR_B:y\n",  // added command
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\n##id 2\nSTR_B:y\n",  // moved id
  };
  for (const char* master : changed) {
    SCOPED_TRACE(master);
    EXPECT_NE(h, version_of(master));
  }
}

TEST(ComputeVersion, ScannerErrorsPointAtTheirTextAndEndItsWalk) {
  std::string messages;
  // Commands behind the faulty one do not enter: the same hash as with the text cut there.
  EXPECT_EQ(version_of("STR_A:{NUM}\n"), version_of("STR_A:{NUM}{FOO}{COMMA}\n", &messages));
  EXPECT_EQ("lang/english.txt:1: Error: Undefined command 'FOO'\n", messages);

  TestRun t;
  read_language_text(t.run, "lang/english.txt",
                     "##case nom\nSTR_A:a\nSTR_A.nom:{BLUE\nSTR_B:{NUM\nSTR_A.nom:{X}\n", true);
  compute_version(t.run);
  // Case texts are checked too (list order: newest first), each at its own line.
  EXPECT_EQ(
      "lang/english.txt:5: Error: Undefined command 'X'\n"
      "lang/english.txt:3: Error: Missing } from command 'BLUE'\n"
      "lang/english.txt:4: Error: Missing } from command 'NUM'\n",
      t.messages);
  EXPECT_EQ(3, t.diag.error_count);
  EXPECT_EQ(6, t.diag.current_line);  // left as the reader left it
}

TEST(ComputeVersion, ScannerFatalInACaseTextStopsTheRun) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", "##case nom\nSTR_A:a\nSTR_A.nom:{BLUE.nom}\n",
                     true);
  EXPECT_THROW(compute_version(t.run), FatalError);
  EXPECT_EQ("lang/english.txt:3: FATAL: Command 'BLUE' can't have a case\n", t.messages);
}

}  // namespace
}  // namespace lexicomp
