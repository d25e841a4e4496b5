// What the status page says of a translation that wrote nothing: its errors and fatal
// problems with their files and lines, and the names the master lacks.
#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::Workspace;

// The page's part from `from` up to the next `to` after it; "" when `from` is not there.
std::string between(const std::string& page, const std::string& from, const std::string& to) {
  size_t start = page.find(from);
  if (start == std::string::npos) return "";
  size_t end = page.find(to, start + from.size());
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Section `index`'s lists of what failed it: "" when it has none.
std::string failure_lists(const std::string& page, int index) {
  std::string section = between(page, "<div id=t" + std::to_string(index) + ">", "</details>");
  std::string lists = between(section, "<h3>Errors", "<h3>Missing");
  return lists.substr(0, lists.find("<p class=note>Every string"));
}

// The run's stderr and exit status are those of the run without --report.
ProcessResult run_with_report(const Workspace& ws, std::vector<std::string> args) {
  ProcessResult without = ws.run(args);
  args.push_back("--report=status.html");
  ProcessResult with = ws.run(args);
  EXPECT_EQ(without.status, with.status);
  EXPECT_EQ(without.err, with.err);
  EXPECT_EQ(without.out, with.out);
  return with;
}

TEST(ReportFailures, ErrorsFatalProblemsAndUnknownNamesInTheirSections) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\nSTR_B:{NUM} b{P \"\" s}\nSTR_C:c\n");
  ws.write("lang/broken.txt",
           "STR_A:A\nno colon \xe4 <here>\nSTR_A:again\nSTR_X:x\nSTR_\xd6.case:y\n");
  ws.write("lang/fatal.txt", "STR_A:x\nSTR_Q:q\n##plural 99\nSTR_R:r\n");
  ws.write("lang/good.txt", "STR_A:x\nSTR_Z:z\n");
  ProcessResult r = run_with_report(ws, {"--all", "--check", "--jobs=2"});
  EXPECT_EQ(1, r.status);
  std::string page = ws.read("status.html");

  EXPECT_EQ(
      "<h3>Errors (2)</h3>\n<table class=l><tr><th>Line<th>Level<th>Message\n"
      "<tr><td>lang/broken.txt:2<td>Error<td class=t>Line has no ':' delimiter\n"
      "<tr><td>lang/broken.txt:3<td>Error<td class=t>String name 'STR_A' is used multiple "
      "times\n</table>\n"
      "<h3>Unknown names (2)</h3>\n<p class=note>Lines whose name the master lacks; they are "
      "left out.</p>\n<table class=l><tr><th>Line<th>Name\n"
      "<tr><td>lang/broken.txt:4<td>STR_X\n<tr><td>lang/broken.txt:5<td>STR_\xc3\x96\n"
      "</table>\n",
      failure_lists(page, 1));
  EXPECT_EQ(
      "<h3>Errors (1)</h3>\n<table class=l><tr><th>Line<th>Level<th>Message\n"
      "<tr><td>lang/fatal.txt:3<td>FATAL<td class=t>Invalid pluralform 99\n</table>\n"
      "<h3>Unknown names (1)</h3>\n<p class=note>Lines whose name the master lacks; they are "
      "left out.</p>\n<table class=l><tr><th>Line<th>Name\n<tr><td>lang/fatal.txt:2<td>STR_Q\n"
      "</table>\n",
      failure_lists(page, 2));
  EXPECT_NE(std::string::npos,
            page.find("2 missing strings, 0 rejected lines &middot; 2 errors, 2 unknown names"));
  EXPECT_NE(std::string::npos,
            page.find("2 missing strings, 0 rejected lines &middot; 1 error, 1 unknown name"));
  // The check run's section is as before: no failure lists, its unknown name only counted.
  std::string good = between(page, "<div id=t3>", "</details>");
  ASSERT_NE("", good);
  EXPECT_EQ("", failure_lists(page, 3));
  EXPECT_EQ(std::string::npos, good.find("STR_Z"));
}

// A fatal problem met while a large pack is encoded in parts (by the run's threads, one per
// CPU), and a write that fails at the end: each is its section's one line, at its file and
// line.
TEST(ReportFailures, FatalProblemsOfEncodingAndWriting) {
  Workspace ws;
  std::string master;
  std::string translation;
  for (int i = 0; i < 12000; ++i) {
    std::string name = "STR_" + std::to_string(i);
    master += name + ":A text of {NUM} word{P \"\" s}, long enough to fill the pack " +
              std::to_string(i) + "\n";
    translation += name + ":Ein Text aus {NUM} Wort{P \"\" e} " + std::to_string(i) + "\n";
  }
  ws.write("lang/english.txt", master);
  const std::string line = "STR_11000:Ein Text aus {NUM} Wort{P \"\" e} 11000\n";
  std::string late = translation;
  late.replace(late.find(line), line.size(), "STR_11000:{NUM} {P x y z}\n");
  ws.write("lang/late.txt", late);
  ProcessResult r = run_with_report(ws, {"lang/late.txt"});
  EXPECT_EQ(1, r.status);
  const char* const fatal = "STR_11000: Invalid number of plural forms. Expecting 2, found 3.";
  EXPECT_EQ(std::string("lang/late.txt:11001: FATAL: ") + fatal + "\n", r.err);
  EXPECT_EQ(std::string("<h3>Errors (1)</h3>\n<table class=l><tr><th>Line<th>Level<th>Message\n"
                        "<tr><td>lang/late.txt:11001<td>FATAL<td class=t>") +
                fatal + "\n</table>\n",
            failure_lists(ws.read("status.html"), 1));

  ws.write("lang/unwritable.txt", translation);
  ws.write("lang/unwritable.lng/x", "a directory where the pack goes");
  r = run_with_report(ws, {"lang/unwritable.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/unwritable.txt:12000: FATAL: rename() failed\n", r.err);
  EXPECT_EQ(
      "<h3>Errors (1)</h3>\n<table class=l><tr><th>Line<th>Level<th>Message\n"
      "<tr><td>lang/unwritable.txt:12000<td>FATAL<td class=t>rename() failed\n</table>\n",
      failure_lists(ws.read("status.html"), 1));
}

}  // namespace
}  // namespace lexicomp
