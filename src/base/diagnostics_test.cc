#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexicomp {
namespace {

TEST(Diagnostics, LineFormatsAndErrorCount) {
  std::string messages;
  Diagnostics diag;
  diag.capture = &messages;
  diag.report_warning("w %d", 1);
  diag.current_file = "lang/english.txt";
  diag.current_line = -3;
  diag.report_error("%s: e", "STR_A");
  diag.report_error("again");
  EXPECT_EQ(
      "(unknown file):0: Warning: w 1\n"
      "lang/english.txt:-3: Error: STR_A: e\n"
      "lang/english.txt:-3: Error: again\n",
      messages);
  EXPECT_EQ(2, diag.error_count);
}

TEST(Diagnostics, FatalPrintsThenUnwinds) {
  std::string messages;
  Diagnostics diag;
  diag.capture = &messages;
  diag.current_line = 12;
  EXPECT_THROW(diag.report_fatal("Invalid pluralform %d", 9), FatalError);
  EXPECT_EQ("(unknown file):12: FATAL: Invalid pluralform 9\n", messages);
  EXPECT_EQ(0, diag.error_count);
}

// Held messages come out with each file's in line order, in the places that file's took, and
// a fatal one within a text kept going past ends only that text.
TEST(Diagnostics, HeldMessagesArePrintedInLineOrderPerFile) {
  std::string messages;
  std::vector<HeldMessage> held;
  Diagnostics diag;
  diag.capture = &messages;
  diag.keep_going = true;
  diag.held = &held;
  auto at = [&](const char* file, int32_t line, const char* text) {
    diag.current_file = file;
    diag.current_line = line;
    diag.report_warning("%s", text);
  };
  at("b", 9, "b9");
  at("a", 2, "a2");
  at("b", 3, "b3");
  diag.current_line = 1;
  EXPECT_FALSE(within_text(diag, [&] { diag.report_fatal("b1"); }));
  at("a", 1, "a1");
  EXPECT_TRUE(within_text(diag, [] {}));
  EXPECT_EQ("", messages);
  diag.print_held();
  EXPECT_EQ(
      "b:1: FATAL: b1\n"
      "a:1: Warning: a1\n"
      "b:3: Warning: b3\n"
      "b:9: Warning: b9\n"
      "a:2: Warning: a2\n",
      messages);
  EXPECT_EQ(1, diag.fatal_count);
  EXPECT_EQ(nullptr, diag.held);
}

TEST(Diagnostics, LongMessagesArePrintedWhole) {
  // Around the size most messages fit in, and far beyond it.
  for (size_t size : {size_t{254}, size_t{255}, size_t{256}, size_t{257}, size_t{5000}}) {
    std::string messages;
    Diagnostics diag;
    diag.capture = &messages;
    std::string name(size - 2, 'N');
    diag.report_error("'%s'", name.c_str());
    EXPECT_EQ("(unknown file):0: Error: '" + name + "'\n", messages) << size;
  }
}

// Collected, every message is kept as it came, warnings too, with its text in UTF-8 as the
// machine-read forms show it; nothing is printed or held, whatever else is set.
TEST(Diagnostics, CollectedMessagesAreKeptInUtf8AndNotPrinted) {
  std::string messages;
  std::vector<HeldMessage> held;
  std::vector<RecordedMessage> collected;
  Diagnostics diag;
  diag.capture = &messages;
  diag.held = &held;
  diag.collected = &collected;
  diag.keep_going = true;
  diag.current_file = "lang/de.txt";
  diag.current_line = 4;
  diag.report_warning("'%s' is untranslated", "STR_\xE9");
  diag.current_line = 2;
  EXPECT_FALSE(within_text(diag, [&] { diag.report_fatal("bad \x01"); }));
  diag.quotes_utf8 = true;
  diag.report_error("caf\xC3\xA9");
  diag.print_fatal("out of memory");
  ASSERT_EQ(4u, collected.size());
  const RecordedMessage expected[] = {
      {DiagnosticLevel::WARNING, "lang/de.txt", 4, "'STR_\xC3\xA9' is untranslated"},
      {DiagnosticLevel::FATAL, "lang/de.txt", 2, "bad \\x01"},
      {DiagnosticLevel::ERROR, "lang/de.txt", 2, "caf\xC3\xA9"},
      {DiagnosticLevel::FATAL, "lang/de.txt", 2, "out of memory"}};
  for (size_t i = 0; i < collected.size(); ++i) {
    EXPECT_EQ(expected[i].level, collected[i].level) << i;
    EXPECT_EQ(expected[i].file, collected[i].file) << i;
    EXPECT_EQ(expected[i].line, collected[i].line) << i;
    EXPECT_EQ(expected[i].message, collected[i].message) << i;
  }
  EXPECT_EQ(1, diag.warning_count);
  EXPECT_EQ(1, diag.error_count);
  EXPECT_EQ(1, diag.fatal_count);
  diag.print_held();
  EXPECT_EQ("", messages);
}

}  // namespace
}  // namespace lexicomp
