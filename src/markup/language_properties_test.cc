/*
 * Pins down the edges of the bounded copy and the case lookup: cut texts, leftover bytes, names
 * inside longer texts, empty names and the exact fatal message.
 */
#include "markup/language_properties.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/test_run.h"

namespace lexicomp {
namespace {

TEST(CopyBounded, CutsSilentlyAndKeepsBytesBehindTheZero) {
  char field[8];
  std::memset(field, 'z', sizeof field);
  copy_bounded(field, "abc", sizeof field);
  EXPECT_EQ(0, std::memcmp(field, "abc\0zzzz", 8));
  copy_bounded(field, "abcdefghij", sizeof field);
  EXPECT_EQ(0, std::memcmp(field, "abcdefg\0", 8));
  copy_bounded(field, "", sizeof field);
  EXPECT_EQ('\0', field[0]);
  // Only the zero was written, so the 'b' of the previous copy is still there.
  EXPECT_EQ('b', field[1]);
}

TEST(FindCaseName, ExactMatchAmongAllFifty) {
  TestRun t;
  copy_bounded(t.lang.case_names[0], "nom", 16);
  copy_bounded(t.lang.case_names[1], "acc", 16);
  t.lang.case_count = 2;
  const char* text = "acc.nom";  // names are spans inside a longer text
  EXPECT_EQ(2, find_case_name(t.lang, t.diag, text, 3));
  EXPECT_EQ(1, find_case_name(t.lang, t.diag, text + 4, 3));
  // Fields 0 and 1 are taken, so the empty name matches field 2, which gives number 3.
  EXPECT_EQ(3, find_case_name(t.lang, t.diag, text, 0));  // the first empty field
  EXPECT_EQ("", t.messages);
}

TEST(FindCaseName, UndeclaredNameIsFatal) {
  TestRun t;
  copy_bounded(t.lang.case_names[0], "nom", 16);
  // With every field filled, the empty name below finds no unused one; otherwise it would get
  // number 2 instead of failing.
  for (int i = 1; i < MAX_CASES; ++i) copy_bounded(t.lang.case_names[i], "x", 16);
  const char* names[] = {"Nom", "no", "nomx", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    t.messages.clear();
    EXPECT_THROW(find_case_name(t.lang, t.diag, name, std::strlen(name)), FatalError);
    EXPECT_EQ("(unknown file):0: FATAL: Invalid case-name '" + std::string(name) + "'\n",
              t.messages);
  }
}

}  // namespace
}  // namespace lexicomp
