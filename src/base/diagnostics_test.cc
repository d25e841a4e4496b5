/*
 * Checks the exact text of reports by pointing capture at a local string, which keeps them off
 * stderr. Each test builds its own Diagnostics, so counts start at zero and the location reads
 * "(unknown file):0" until set.
 */
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(Diagnostics, LongMessagesArePrintedWhole) {
  std::string messages;
  Diagnostics diag;
  diag.capture = &messages;
  // Long enough to show a cut at, say, 4096 bytes.
  std::string name(5000, 'N');
  diag.report_error("String name '%s' is used multiple times", name.c_str());
  EXPECT_EQ("(unknown file):0: Error: String name '" + name + "' is used multiple times\n",
            messages);
}

}  // namespace
}  // namespace lexicomp
