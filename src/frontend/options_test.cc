/*
 * Table-driven checks of the argument parser and of the pack name made from a translation's name.
 * Each row holds an input and its full expected result, and a trace names the row when it fails.
 */
#include "frontend/options.h"

#include <gtest/gtest.h>

#include "frontend/pack_name.h"

namespace lexicomp {
namespace {

// The rows cover each option at its place, out of its place and followed by surplus arguments. A
// word that matches no option at its place counts as a file name: "-t -v" has one argument left
// and translates "-v", while "-w -t f" has two left and is invalid.
TEST(ParseOptions, OptionsAreOnlySeenAtTheirPlaces) {
  const struct {
    std::vector<std::string> args;
    Action action;
    UntranslatedMode mode;
    const char* file;
  } cases[] = {
      {{}, Action::MASTER_RUN, UNTRANSLATED_NONE, ""},
      {{"-t"}, Action::MASTER_RUN, UNTRANSLATED_TODO, ""},
      {{"--warning"}, Action::MASTER_RUN, UNTRANSLATED_WARNING, ""},
      {{"-t", "-w"}, Action::MASTER_RUN, UNTRANSLATED_WARNING, ""},
      {{"lang/de.txt"}, Action::TRANSLATION_RUN, UNTRANSLATED_NONE, "lang/de.txt"},
      {{"--todo", "lang/de.txt"}, Action::TRANSLATION_RUN, UNTRANSLATED_TODO, "lang/de.txt"},
      {{"-t", "-w", "f"}, Action::TRANSLATION_RUN, UNTRANSLATED_WARNING, "f"},
      {{"-t", "-v"}, Action::TRANSLATION_RUN, UNTRANSLATED_TODO, "-v"},  // -v only comes first
      {{"-w", "-t", "f"}, Action::INVALID_ARGUMENTS, UNTRANSLATED_WARNING, ""},
      {{"f", "-h"}, Action::INVALID_ARGUMENTS, UNTRANSLATED_NONE, ""},
      {{"a", "b"}, Action::INVALID_ARGUMENTS, UNTRANSLATED_NONE, ""},
      {{"-v", "a", "b"}, Action::PRINT_VERSION, UNTRANSLATED_NONE, ""},
      {{"--version"}, Action::PRINT_VERSION, UNTRANSLATED_NONE, ""},
      {{"-h", "a", "b"}, Action::PRINT_HELP, UNTRANSLATED_NONE, ""},
      {{"-t", "-?"}, Action::PRINT_HELP, UNTRANSLATED_TODO, ""},
      {{"-t", "-w", "--help"}, Action::PRINT_HELP, UNTRANSLATED_WARNING, ""},
      {{"-T"}, Action::TRANSLATION_RUN, UNTRANSLATED_NONE, "-T"},  // exact, case-sensitive
      {{"--todo=1"}, Action::TRANSLATION_RUN, UNTRANSLATED_NONE, "--todo=1"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    Options options = parse_options(c.args);
    EXPECT_EQ(c.action, options.action);
    EXPECT_EQ(c.mode, options.untranslated_mode);
    EXPECT_EQ(c.file, options.translation_file);
  }
}

// The rows differ in where the last dot stands and what follows it. In "lang.new/german" it
// belongs to the directory, so the name is kept whole and only extended.
TEST(DerivePackName, ReplacesOnlyAnExactFinalTxt) {
  const struct {
    const char* file;
    const char* pack;
  } cases[] = {
      {"lang/german.txt", "lang/german.lng"},
      {"lang/german", "lang/german.lng"},
      {"lang/german.TXT", "lang/german.TXT.lng"},
      {"lang.new/german", "lang.new/german.lng"},
      {"german.txt.old", "german.txt.old.lng"},
      {".txt", ".lng"},
      {"a.txtx", "a.txtx.lng"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.pack, derive_pack_name(c.file));
  }
  // No length limit: a long name keeps every byte.
  std::string long_name(300, 'n');
  EXPECT_EQ(long_name + ".lng", derive_pack_name(long_name + ".txt"));
}

}  // namespace
}  // namespace lexicomp
