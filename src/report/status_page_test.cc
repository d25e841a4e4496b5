/*
 * Renders hand-made TranslationStatus values with status_page and compares parts of the returned
 * HTML with markup spelled out here. The master is either read from a short text or built from one
 * string put straight into the table, and finish_master turns it into what the page takes. Two
 * helpers cut a part out of the page or count a fragment in it, so most checks concern one row,
 * list or section. A change to the page's wording, tag order or line ends therefore needs the same
 * change in these strings.
 */
#include "report/status_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/version_hash.h"
#include "source/language_reader.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// The strings get the ids 0 to 3 in this order, while their lines are 2, 3, 5 and 6 because of the
// header and the comment. A page that mixed up ids and lines would thus show. STR_C carries a
// Latin-1 byte and markup for the escaping.
const char* const MASTER =
    "##name English (UK)\n"
    "STR_A:Hello\n"
    "STR_B:{NUM} item{P \"\" s}\n"
    "# a comment moves the lines\n"
    "STR_C:Caf\xe9 & <b>bold</b>\n"
    "STR_D:{STRING} and {CURRENCY}\n";

// A master read from memory, as a run reads it.
struct TestMaster {
  // The order matters: the text is read first, the version is computed from the strings, and
  // finish_master comes last. The run is a member so that it lives as long as the pointer to the
  // master it produced.
  explicit TestMaster(const std::string& text) {
    read_language_text(t.run, "lang/english.txt", text, true);
    compute_version(t.run);
    master = &finish_master(t.run);
  }
  TestRun t;
  const Master* master = nullptr;
};

// The strings are the sum of the three counts, which keeps the record's invariant. The lists stay
// empty and `stale` keeps its -1, so the page has no stale column. Rows take their numbers from
// the record but a section's lists come from the vectors, so a test that wants a list must fill it
// as well.
TranslationStatus status(const std::string& file, int64_t translated, int64_t rejected,
                         int64_t missing, RecordState state = RecordState::WRITTEN) {
  TranslationStatus s;
  s.record.file = file;
  s.record.strings = translated + rejected + missing;
  s.record.translated = translated;
  s.record.rejected = rejected;
  s.record.missing = missing;
  s.record.state = state;
  return s;
}

// The page's part from `from` up to the next `to` after it; "" when `from` is not there.
std::string between(const std::string& page, const std::string& from, const std::string& to) {
  size_t start = page.find(from);
  if (start == std::string::npos) return "";
  // The search starts behind `from`, so a `to` inside `from` itself does not end the part. Without
  // a later `to` the part runs to the end of the page.
  size_t end = page.find(to, start + from.size());
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

size_t occurrences(const std::string& page, const std::string& what) {
  size_t count = 0;
  // Moves on by one character, not by the length of the match, so overlapping matches would each
  // count.
  for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// Rows in the order given (the caller's order is the runs' order), with the percentage rounded
// down, the bar's parts weighted by the counts and empty parts left out, and the state named.
TEST(StatusPage, SummaryRowPerTranslationInTheOrderGiven) {
  TestMaster m(MASTER);
  // Neither this order nor its reverse is alphabetical, so a page that sorted its rows would fail.
  // The shares are 1 of 4 (25.0%), 4 of 4 (100.0%) and 2 of 3, which is cut to 66.6%.
  std::vector<TranslationStatus> given = {
      status("lang/zulu.txt", 1, 1, 2, RecordState::FAILED),
      status("lang/german.txt", 4, 0, 0),
      status("lang/dutch.txt", 2, 0, 1, RecordState::CHECK),
  };
  // Two different names give two lines in the language cell; an own name equal to the first would
  // be left out.
  given[1].lang_name = "German";
  given[1].own_name = "Deutsch";
  std::string page = status_page(*m.master, given);

  // Links and their targets count from 1, not from the vector's index 0.
  size_t zulu = page.find("<tr><td><a href=\"#t1\">lang/zulu.txt</a>");
  size_t german = page.find("<tr><td><a href=\"#t2\">lang/german.txt</a>");
  size_t dutch = page.find("<tr><td><a href=\"#t3\">lang/dutch.txt</a>");
  ASSERT_NE(std::string::npos, zulu);
  ASSERT_NE(std::string::npos, german);
  ASSERT_NE(std::string::npos, dutch);
  EXPECT_LT(zulu, german);
  EXPECT_LT(german, dutch);
  EXPECT_EQ(3u, occurrences(page, "<tr><td><a href="));

  const struct {
    const char* file;
    const char* row;
  } rows[] = {
      {"lang/zulu.txt",
       "<td class=\"n pc\">25.0%<td><div class=bar title=\"1 translated, 1 rejected, 2 "
       "missing\"><i class=T style=\"flex-grow:1\"></i><i class=R style=\"flex-grow:1\"></i><i "
       "class=M style=\"flex-grow:2\"></i></div><td class=n>1<td class=n>1<td class=n>2<td "
       "class=n>0<td><span class=\"st failed\""},
      {"lang/german.txt",
       "<td>German<br><span class=on>Deutsch</span><td class=\"n pc\">100.0%<td><div class=bar "
       "title=\"4 translated, 0 rejected, 0 missing\"><i class=T style=\"flex-grow:4\"></i></div>"
       "<td class=n>4<td class=n>0<td class=n>0<td class=n>0<td><span class=\"st written\""},
      {"lang/dutch.txt", "<td class=\"n pc\">66.6%"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    // A summary row has one line end, its last character, so the cut holds exactly one row.
    std::string row = between(page, std::string(r.file) + "</a>", "\n");
    EXPECT_NE(std::string::npos, row.find(r.row)) << row;
  }
  // One closed section per translation, in the same order as the rows link to; each link's
  // target is inside its section, right behind the summary, so that following it opens it.
  EXPECT_EQ(3u, occurrences(page, "<details>"));
  // The leading space makes this match the attribute in a tag but not the style sheet's
  // "details[open]".
  EXPECT_EQ(0u, occurrences(page, " open"));
  size_t first = page.find("<details><summary><b>lang/zulu.txt");
  size_t last = page.find("<details><summary><b>lang/dutch.txt");
  ASSERT_NE(std::string::npos, last);
  EXPECT_LT(first, last);
  for (const char* target : {"<div id=t1>", "<div id=t2>", "<div id=t3>"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(1u, occurrences(page, target));
    EXPECT_NE(std::string::npos, page.find(std::string("</summary>\n") + target));
  }
  EXPECT_LT(first, page.find("<div id=t1>"));
  EXPECT_LT(page.find("<div id=t1>"), page.find("<details><summary><b>lang/german.txt"));
  EXPECT_LT(last, page.find("<div id=t3>"));
}

// A broken tag in a header shifts or swallows columns, and the browser shows a page that no
// test of the rows notices. The legend names the bar's colours; each header cell stands over
// one cell of every row.
TEST(StatusPage, TableHeadersAsBuiltAndOneCellPerColumn) {
  TestMaster m(MASTER);
  TranslationStatus s = status("lang/french.txt", 1, 1, 2);
  // One missing and one rejected entry make the section show both lists. In a written translation
  // no error table comes before them, so the first table of class "l" is the one with rejected
  // lines.
  s.missing_ids = {0};
  s.rejected = {{3, "STR_B", "{CURRENCY}", "warned\n"}};
  std::string page = status_page(*m.master, {s});

  const std::string summary_header =
      "<tr><th>File<th>Language<th class=n>Done<th class=b>Progress"
      "<th class=n><i class=T></i>Translated<th class=n><i class=R></i>Rejected"
      "<th class=n><i class=M></i>Missing"
      "<th class=n title=\"lines whose name the master lacks\">Unknown<th>State\n";
  // The cut runs from the legend into the first row, so the whole header is compared, and also
  // that nothing stands between it and that row.
  EXPECT_EQ(
      "<div class=lg><span><i class=T></i>translated</span><span><i class=R></i>rejected "
      "(every line failed the check)</span><span><i class=M></i>missing (no line)</span></div>\n"
      "<table class=s>\n" +
          summary_header + "<tr><td>",
      between(page, "<div class=lg>", "<a href="));
  std::string row = between(page, "<tr><td><a href=", "\n");
  // Cells have no end tags, so counting the opening tags counts the columns: nine in the header
  // and nine in the row. If a column is added to only one of the two, these numbers differ.
  EXPECT_EQ(9u, occurrences(summary_header, "<th"));
  EXPECT_EQ(9u, occurrences(row, "<td"));

  const std::string rejected_header = "<table class=l><tr><th>Line<th>Name<th>Text<th>Check\n";
  EXPECT_EQ(rejected_header + "<tr><td>lang/french.txt:3",
            between(page, "<table class=l>", "<td>STR_B"));
  EXPECT_EQ(4u, occurrences(rejected_header, "<th"));
  EXPECT_EQ(4u, occurrences(between(page, "<tr><td>lang/french.txt:3", "\n"), "<td"));
}

TEST(StatusPage, MissingStringsFromTheMasterAndRejectedLinesWithTheirWarnings) {
  TestMaster m(MASTER);
  TranslationStatus s = status("lang/french.txt", 1, 1, 2);
  s.lang_name = "French";
  s.missing_ids = {0, 2};
  // Both lines belong to STR_B, one of them for a case. The record counts one rejected string
  // while the list holds two rejected lines, and the section's summary shows the length of the
  // list. The line end that closes the warnings is dropped, and one between two warnings becomes a
  // <br>.
  s.rejected = {
      {3, "STR_B", "{CURRENCY} faux", "first warning\nsecond warning\n"},
      {4, "STR_B.acc", "{STRING}", "one\n"},
  };
  std::string page = status_page(*m.master, {s});

  EXPECT_NE(std::string::npos, page.find("French<span class=c>25.0% &middot; 2 missing "
                                         "strings, 2 rejected lines</span></summary>"));
  // Name, master text and line, the master's file standing once over the list.
  EXPECT_EQ(
      "<div class=m><b>  line  name:master text, in lang/english.txt</b><pre>\n"
      "     2  STR_A:Hello\n"
      "     5  STR_C:Caf\xc3\xa9 &amp; &lt;b&gt;bold&lt;/b&gt;\n"
      "</pre></div>",
      between(page, "<div class=m>", "</div>") + "</div>");
  EXPECT_NE(std::string::npos, page.find("<h3>Missing strings (2)</h3>"));
  EXPECT_NE(std::string::npos, page.find("<h3>Rejected lines (2)</h3>"));
  EXPECT_NE(std::string::npos,
            page.find("<tr><td>lang/french.txt:3<td>STR_B<td class=t>{CURRENCY} faux<td>first "
                      "warning<br>second warning\n"));
  EXPECT_NE(std::string::npos,
            page.find("<tr><td>lang/french.txt:4<td>STR_B.acc<td class=t>{STRING}<td>one\n"));

  // A complete translation says so rather than showing empty lists.
  std::string complete = status_page(*m.master, {status("lang/done.txt", 4, 0, 0)});
  EXPECT_NE(std::string::npos, complete.find("100.0% &middot; nothing missing, no line rejected"));
  EXPECT_EQ(std::string::npos, complete.find("<pre"));
  EXPECT_EQ(std::string::npos, complete.find("<table class=l>"));
}

// A long list is cut into blocks that a browser can leave unlaid while out of view; no line
// may be lost or doubled where one block ends and the next begins.
TEST(StatusPage, LongListsComeInBlocksWithEveryLineOnce) {
  std::string text;
  // There is no header line, so the string with id i stands on line i + 1.
  for (int i = 0; i < 600; ++i)
    text += "STR_" + std::to_string(i) + ":t" + std::to_string(i) + "\n";
  TestMaster m(text);
  TranslationStatus s = status("lang/x.txt", 0, 0, 600);
  for (uint32_t id = 0; id < 600; ++id) s.missing_ids.push_back(id);
  std::string page = status_page(*m.master, {s});

  std::string list = between(page, "<div class=m>", "</div>");
  // 600 lines make blocks of 256, 256 and 88.
  EXPECT_EQ(3u, occurrences(list, "<pre>\n"));
  EXPECT_EQ(3u, occurrences(list, "</pre>"));
  std::string expected;
  for (int i = 0; i < 600; ++i) {
    // The block size is written out because the page's own constant is local to its source file.
    // Changing that constant means changing this number and the two counts of three above.
    if (i % 256 == 0) expected += i == 0 ? "<pre>\n" : "</pre><pre>\n";
    std::string line = std::to_string(i + 1);
    expected += std::string(6 - line.size(), ' ') + line + "  STR_" + std::to_string(i) + ":t" +
                std::to_string(i) + "\n";
  }
  // Starts at the first block to skip the caption; the cut already ended before the closing
  // </div>.
  EXPECT_EQ(expected + "</pre>", list.substr(list.find("<pre>")));
}

TEST(StatusPage, HostileBytesRenderAsText) {
  // Each name, text and message ends up as characters, never markup; Latin-1 bytes become their
  // UTF-8 characters; control codes show as marked escapes.
  const struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"</details><b>x</b>", "&lt;/details&gt;&lt;b&gt;x&lt;/b&gt;"},
      {"a & \"b\" 'c' &amp;", "a &amp; &quot;b&quot; 'c' &amp;amp;"},
      // 0xA4 is the game's euro sign, not Latin-1's currency sign.
      {"\xe9\xff\xa0\xa4\xc3\xb6", "\xc3\xa9\xc3\xbf\xc2\xa0\xe2\x82\xac\xc3\x83\xc2\xb6"},
      {"\x01\x09\x1f\x7f\x80\x9f",
       "<span class=x>\\x01</span><span class=x>\\x09</span><span class=x>\\x1F</span>"
       "<span class=x>\\x7F</span><span class=x>\\x80</span><span class=x>\\x9F</span>"},
      {"\\x09", "\\x09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string name = std::string("N") + c.bytes;
    TestRun t;
    // The string goes straight into the table instead of through the reader, so its bytes need not
    // form a valid language line.
    StringEntry& entry = add_string(t.table, 0, name.c_str());
    entry.master_text = c.bytes;
    entry.line = 7;
    t.run.building->file = "lang/english.txt";
    const Master& master = finish_master(t.run);

    TranslationStatus s = status("lang/x.txt", 0, 0, 1);
    s.lang_name = c.bytes;
    // The prefix makes the own name differ from the language name; if they were equal, the page
    // would leave out the second line and with it one of the places checked.
    s.own_name = std::string("own ") + c.bytes;
    s.missing_ids = {0};
    // Puts the bytes into the name, the text and the warning of a rejected line, each of which the
    // page escapes separately.
    s.rejected = {{2, name, c.bytes, std::string("said ") + c.bytes + "\n"}};
    std::string page = status_page(master, {s});

    const std::string shown = c.shown;
    EXPECT_NE(std::string::npos, page.find("     7  N" + shown + ":" + shown + "\n"));
    EXPECT_NE(std::string::npos, page.find("<td>" + shown + "<br><span class=on>own " + shown));
    EXPECT_NE(std::string::npos,
              page.find("<td>N" + shown + "<td class=t>" + shown + "<td>said " + shown + "\n"));
    EXPECT_NE(std::string::npos, page.find("</b> " + shown + "<span class=c>"));
    // Whatever the bytes, the page's own structure stays as built.
    EXPECT_EQ(0u, occurrences(page, "<script"));
    // One translation has one section, so a second end tag could only have come from the bytes.
    EXPECT_EQ(1u, occurrences(page, "</details>"));
    EXPECT_EQ(0u, occurrences(page, "<b>x"));
  }
}

TEST(StatusPage, EveryByteGivesValidUtf8WithoutControlCharacters) {
  // A page must not carry raw control characters or bytes that are not UTF-8, and the
  // conversion must not lose a byte: decoding the text gives back every byte of the file.
  std::string all;
  // Starts at 1 because the text is handed over as a C string, which a zero byte would end. The
  // counter is an int, as an unsigned char could never reach 256.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  TestRun t;
  StringEntry& entry = add_string(t.table, 0, "STR_ALL");
  entry.master_text = all.c_str();
  entry.line = 1;
  t.run.building->file = "lang/english.txt";
  const Master& master = finish_master(t.run);
  TranslationStatus s = status("lang/x.txt", 0, 0, 1);
  s.lang_name = all;
  s.missing_ids = {0};
  std::string page = status_page(master, {s});

  for (size_t i = 0; i < page.size();) {
    unsigned char lead = static_cast<unsigned char>(page[i]);
    if (lead < 0x80) {
      // A line end is the only control character the page may hold, as the page itself puts it
      // between its lines. The one in the text must appear as an escape.
      ASSERT_TRUE(lead == '\n' || (lead >= 0x20 && lead != 0x7F)) << "byte " << int(lead);
      ++i;
      continue;
    }
    // Only Latin-1's characters (two bytes, U+00A0..U+00FF), the euro sign and ASCII are
    // produced.
    if (page.compare(i, 3, "\xe2\x82\xac") == 0) {
      i += 3;
      continue;
    }
    // C2 and C3 are the lead bytes of U+0080 to U+00FF, and the bound of 0xA0 below shuts out the
    // control characters in the first part. C2 85, for example, decodes to 0x85 and would fail.
    ASSERT_TRUE((lead == 0xC2 || lead == 0xC3) && i + 1 < page.size()) << "at " << i;
    unsigned char next = static_cast<unsigned char>(page[i + 1]);
    ASSERT_EQ(0x80, next & 0xC0) << "at " << i;
    ASSERT_GE((lead & 0x1F) << 6 | (next & 0x3F), 0xA0) << "at " << i;
    i += 2;
  }

  // The text's own line end is shown as an escape, so the first raw one followed by </pre> is the
  // end of this string's line.
  std::string line = between(page, "     1  STR_ALL:", "\n</pre>");
  line.erase(0, std::string("     1  STR_ALL:").size());
  std::string decoded;
  for (size_t i = 0; i < line.size();) {
    const struct {
      const char* entity;
      char byte;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    // Tells the outer loop that an entity was consumed, since a `continue` inside the inner loop
    // would act on that loop only.
    bool matched = false;
    for (const auto& e : entities) {
      if (line.compare(i, std::string(e.entity).size(), e.entity) == 0) {
        decoded += e.byte;
        i += std::string(e.entity).size();
        matched = true;
      }
    }
    if (matched) continue;
    const std::string escape = "<span class=x>\\x";
    if (line.compare(i, escape.size(), escape) == 0) {
      // Two hex digits follow the marker, so "1F" gives back the byte 0x1F; the step then also
      // passes the closing span.
      decoded += static_cast<char>(std::stoi(line.substr(i + escape.size(), 2), nullptr, 16));
      i += escape.size() + 2 + std::string("</span>").size();
      continue;
    }
    unsigned char lead = static_cast<unsigned char>(line[i]);
    // The euro sign has to be tried before the two-byte case: its lead byte E2 is also above C2,
    // and E2 82 read as two bytes would give 0x82. It goes back to 0xA4, the byte it came from.
    if (line.compare(i, 3, "\xe2\x82\xac") == 0) {
      decoded += '\xa4';
      i += 3;
    } else if (lead >= 0xC2) {
      // C3 A9, for example, gives 3 << 6 | 0x29, which is 0xE9.
      decoded += static_cast<char>((lead & 0x1F) << 6 | (line[i + 1] & 0x3F));
      i += 2;
    } else {
      decoded += line[i++];
    }
  }
  EXPECT_EQ(all, decoded);
}

TEST(StatusPage, FileNamesInUtf8StayAndOthersAreReadAsLatin1) {
  // The first two names differ in their bytes but show the same, one kept as UTF-8 and the other
  // converted. C2 85 is valid UTF-8 but for a control character, so the whole name is read as
  // Latin-1: C2 becomes C3 82 and 85 an escape.
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {
      {"lang/fran\xc3\xa7"
       "ais.txt",
       "lang/fran\xc3\xa7"
       "ais.txt"},
      {"lang/fran\xe7"
       "ais.txt",
       "lang/fran\xc3\xa7"
       "ais.txt"},
      {"lang/\xc3.txt", "lang/\xc3\x83.txt"},                                // a lone lead byte
      {"lang/\xc0\xaf.txt", "lang/\xc3\x80\xc2\xaf.txt"},                    // an overlong '/'
      {"lang/\xc2\x85.txt", "lang/\xc3\x82<span class=x>\\x85</span>.txt"},  // a C1 control
      {"lang/a&<b>.txt", "lang/a&amp;&lt;b&gt;.txt"},
  };
  TestMaster m(MASTER);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string page = status_page(*m.master, {status(c.file, 4, 0, 0)});
    // The end of the tag before the name and the end tag after it make this a match of the whole
    // name, in the row's link here and in the section's summary below.
    EXPECT_NE(std::string::npos, page.find(std::string("\">") + c.shown + "</a>"));
    EXPECT_NE(std::string::npos, page.find(std::string("<summary><b>") + c.shown + "</b>"));
  }
}

TEST(StatusPage, NoStringsIsCompleteAndNoTranslationsIsAnEmptyTable) {
  // An empty master has no strings, which counts as complete rather than as a division by zero.
  // Each part of the bar is then zero and left out, so the bar closes right after its title.
  TestMaster m("");
  std::string page = status_page(*m.master, {status("lang/de.txt", 0, 0, 0)});
  EXPECT_NE(std::string::npos, page.find("<td class=\"n pc\">100.0%<td><div class=bar title=\"0 "
                                         "translated, 0 rejected, 0 missing\"></div>"));
  EXPECT_NE(std::string::npos, page.find("0 strings"));

  page = status_page(*m.master, {});
  // The header row starts with <tr><th>, so this counts rows of translations only.
  EXPECT_EQ(0u, occurrences(page, "<tr><td>"));
  EXPECT_EQ(0u, occurrences(page, "<details"));
  EXPECT_NE(std::string::npos, page.find("0 translations"));
  // Both end tags with their line ends are eight characters each, 16 together.
  EXPECT_EQ("</body>\n</html>\n", page.substr(page.size() - 16));
}

}  // namespace
}  // namespace lexicomp

namespace lexicomp {
namespace {

// A failed or fatal translation says why: every error and fatal message with its file and
// line (the master's first, as a run prints them), then the names the master lacks; texts as
// every other text of the page. Other states keep their sections as they were.
TEST(StatusPage, FailedAndFatalSectionsListTheirErrorsAndUnknownNames) {
  TestMaster m(MASTER);
  // The record counts three missing strings but the list stays empty, so the section says "nothing
  // missing" and ends with its closing note, which serves as the end of the cut below.
  TranslationStatus failed = status("lang/de.txt", 1, 0, 3, RecordState::FAILED);
  failed.messages = {
      {DiagnosticLevel::ERROR, "lang/de.txt", 2, "Line has no ':' delimiter"},
      {DiagnosticLevel::ERROR, "lang/de.txt", 5,
       "String name 'STR_\xc4<b>&' is used multiple times"},
      {DiagnosticLevel::ERROR, "lang/de.txt", 0, "20.0% translated, below the required 50%"},
  };
  failed.unknown_names = {{3, "STR_X"}, {9, "STR_\xe9\x01"}};
  // `kept_going` is left as it is, which selects the wording for a file that ended at its fatal
  // problem. The summary counts a fatal message among the errors, hence "1 error".
  TranslationStatus fatal = status("lang/fr.txt", 0, 0, 4, RecordState::FATAL);
  fatal.messages = {{DiagnosticLevel::FATAL, "lang/fr.txt", 7, "Invalid pluralform 99"}};
  TranslationStatus written = status("lang/nl.txt", 4, 0, 0);
  written.unknown_names = {{2, "STR_Z"}};
  std::string page = status_page(*m.master, {failed, fatal, written});

  EXPECT_EQ(
      "<details><summary><b>lang/de.txt</b> <span class=c>25.0% &middot; nothing missing, no "
      "line rejected &middot; 3 errors, 2 unknown names</span></summary>\n<div id=t1>\n"
      "<p class=note>State <span class=\"st failed\">failed</span>: errors or below "
      "--min-complete, no pack written.</p>\n"
      "<h3>Errors (3)</h3>\n<table class=l><tr><th>Line<th>Level<th>Message\n"
      "<tr><td>lang/de.txt:2<td>Error<td class=t>Line has no ':' delimiter\n"
      "<tr><td>lang/de.txt:5<td>Error<td class=t>String name 'STR_\xc3\x84&lt;b&gt;&amp;' is "
      "used multiple times\n"
      "<tr><td>lang/de.txt:0<td>Error<td class=t>20.0% translated, below the required 50%\n"
      "</table>\n<h3>Unknown names (2)</h3>\n<p class=note>Lines whose name the master lacks; "
      "they are left out.</p>\n<table class=l><tr><th>Line<th>Name\n"
      "<tr><td>lang/de.txt:3<td>STR_X\n"
      "<tr><td>lang/de.txt:9<td>STR_\xc3\xa9<span class=x>\\x01</span>\n</table>\n",
      between(page, "<details><summary><b>lang/de.txt", "<p class=note>Every string"));
  EXPECT_EQ(
      "<details><summary><b>lang/fr.txt</b> <span class=c>0.0% &middot; nothing missing, no "
      "line rejected &middot; 1 error, 0 unknown names</span></summary>\n<div id=t2>\n"
      "<p class=note>State <span class=\"st fatal\">fatal</span>: ended by a fatal problem; "
      "counts are of the lines read before it.</p>\n"
      "<h3>Errors (1)</h3>\n<table class=l><tr><th>Line<th>Level<th>Message\n"
      "<tr><td>lang/fr.txt:7<td>FATAL<td class=t>Invalid pluralform 99\n</table>\n",
      between(page, "<details><summary><b>lang/fr.txt", "<p class=note>Every string"));
  // A written translation's unknown names are in its row's count, not listed.
  std::string nl = between(page, "<details><summary><b>lang/nl.txt", "</details>");
  // The note follows the opening tag directly, so neither a state line nor a list of errors stands
  // between them.
  EXPECT_NE(std::string::npos, nl.find("no line rejected</span></summary>\n<div id=t3>\n<p "));
  EXPECT_EQ(std::string::npos, nl.find("STR_Z"));
  EXPECT_EQ(std::string::npos, nl.find("<h3>"));
  EXPECT_EQ(2u, occurrences(page, "<h3>Errors"));
  // The fatal translation has no unknown names, and a heading without entries is left out.
  EXPECT_EQ(1u, occurrences(page, "<h3>Unknown names"));
}

// The master's errors fail every translation: each failed section names them first.
TEST(StatusPage, TheMastersErrorsComeFirstInEveryFailedSection) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", "STR_A:a\nno colon\n", true);
  // Sets the master's errors directly, so the test knows their exact text, and does so before
  // finish_master makes the master from them.
  t.run.building->errors = {
      {DiagnosticLevel::ERROR, "lang/english.txt", 2, "Line has no ':' delimiter"}};
  const Master& master = finish_master(t.run);
  TranslationStatus one = status("lang/a.txt", 0, 0, 1, RecordState::FAILED);
  TranslationStatus two = status("lang/b.txt", 0, 0, 1, RecordState::FAILED);
  two.messages = {
      {DiagnosticLevel::ERROR, "lang/b.txt", 4, "String name 'STR_A' is used multiple times"}};
  std::string page = status_page(master, {one, two});
  const std::string master_row =
      "<tr><td>lang/english.txt:2<td>Error<td class=t>Line has no ':' delimiter\n";
  // Once per failed section, although the first translation has no message of its own. Its heading
  // therefore counts 1 error, and the second's counts 2, the master's and its own.
  EXPECT_EQ(2u, occurrences(page, master_row));
  EXPECT_EQ(2u, occurrences(
                    page, "<p class=note>The master file's errors fail every translation.</p>\n"));
  EXPECT_NE(std::string::npos, page.find("<h3>Errors (1)</h3>"));
  EXPECT_NE(
      std::string::npos,
      page.find(master_row + "<tr><td>lang/b.txt:4<td>Error<td class=t>String name 'STR_A' is used "
                             "multiple times\n</table>"));
  EXPECT_NE(std::string::npos, page.find("1 error, 0 unknown names"));
  EXPECT_NE(std::string::npos, page.find("2 errors, 0 unknown names"));
}

}  // namespace
}  // namespace lexicomp
