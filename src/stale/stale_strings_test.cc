/*
 * Checks the judging of stale strings on small masters and translations held as literals, with no
 * git repository. A handmade blame gives each translation line its commit, and judge() runs the
 * real readers and find_stale_strings, looking old masters up in COMMITS instead of asking git.
 * What it finds and the warnings it reports are kept together for the tests to compare as text.
 * The last two tests leave judge() out and call changed_master_texts and same_master_texts
 * directly.
 */
#include "stale/stale_strings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "source/language_reader.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// A, C and E have another text in the first commit below, while B and D keep theirs. D has no line
// in the translation, so the judging has to pass over a string without a translated text.
constexpr const char* TODAY =
    "##case nom\n"
    "A:Apple now\n"
    "B:Banana\n"
    "C:Cherry now\n"
    "D:Date\n"
    "E:Elder now\n";

// One line per line of the translation below, 1-based as its lines are numbered.
constexpr const char* TRANSLATION =
    "##case nom\n"       // 1
    "A:Apfel\n"          // 2
    "B:Banane\n"         // 3
    "C:Kirsche\n"        // 4
    "C.nom:Kirschen\n"   // 5
    "E:Holunder\n"       // 6
    "E.nom:Holunder\n";  // 7

// A master as a commit had it; nullopt: that commit has no master file.
struct Commit {
  // One digit repeated, so that the first character is enough to tell the commits apart in
  // shown().
  const char* id;
  std::optional<std::string> master;
};

const Commit COMMITS[] = {
    // Every text as it is today but A, C and E.
    {"1111111111111111111111111111111111111111",
     "A:Apple then\nB:Banana\nC:Cherry then\n"
     "D:Date\nE:Elder then\n"},
    // The texts of today, in another order and with other lines between them.
    {"2222222222222222222222222222222222222222",
     "# moved\nE:Elder now\n\nD:Date\nC:Cherry now\n"
     "B:Banana\nA:Apple now\n"},
    {"3333333333333333333333333333333333333333", std::nullopt},
    // Unreadable: an unknown pragma is fatal.
    {"4444444444444444444444444444444444444444", "A:Apple then\n##bogus\nC:Cherry then\n"},
    // It knew only B and D; A is another text by a name that is not A's.
    {"5555555555555555555555555555555555555555", "AA:Apple then\nB:Banana\nD:Date\n"},
};

// Takes an index into COMMITS, which is one less than the digit of the commit's id: from(0) is the
// commit of ones, shown as 1.
BlameLine from(int commit) {
  BlameLine line;
  line.committed = true;
  line.commit = COMMITS[commit].id;
  // Midnight UTC plus at most 4 seconds, so the five commits differ in time but give the same day
  // in zone +0000.
  line.author_time = 1772323200 + commit;  // 2026-03-01
  line.author_tz = "+0000";
  return line;
}

// Relies on a default BlameLine having `committed` false, which find_stale_strings takes as fresh
// without asking for any master.
BlameLine not_committed() { return BlameLine{}; }

// Members are destroyed in reverse order, so the translation's run goes before the master's run it
// was built from.
struct Judged {
  std::unique_ptr<TestRun> master;
  std::unique_ptr<Run> translation;
  std::string messages;
  std::vector<StaleString> stale;
  std::map<std::string, int> reads;  // of each commit's master
};

std::unique_ptr<Judged> judge(const std::vector<BlameLine>& blame,
                              const char* translation = TRANSLATION) {
  // On the heap because the run's diagnostics keep a pointer to `messages`: returning the
  // unique_ptr leaves that address as it is.
  auto judged = std::make_unique<Judged>();
  judged->master = std::make_unique<TestRun>();
  read_language_text(judged->master->run, MASTER_FILE, TODAY, true);
  const Master& today = finish_master(judged->master->run);
  EXPECT_EQ("", judged->master->messages);
  judged->translation = std::make_unique<Run>(today, judged->master->options);
  Run& run = *judged->translation;
  run.diag.capture = &judged->messages;
  read_language_text(run, "lang/german.txt", translation, false);
  // Checked before the stale strings are reported into the same capture, so whatever `messages`
  // holds afterwards is their warnings alone.
  EXPECT_EQ("", judged->messages);
  // The callback returns references into this map. A std::map keeps its elements in place on
  // insertion, so texts handed out earlier stay valid when another commit is added.
  std::map<std::string, OldMasterTexts> cache;
  judged->stale = find_stale_strings(
      today, run.translation, blame, [&](const std::string& commit) -> const OldMasterTexts& {
        auto found = cache.find(commit);
        if (found != cache.end()) return found->second;
        ++judged->reads[commit];
        for (const Commit& c : COMMITS) {
          if (commit == c.id) {
            // A commit without a master file passes null, which gives empty texts, and so nothing
            // is stale by it.
            return cache[commit] = changed_master_texts(today, c.master ? &*c.master : nullptr);
          }
        }
        ADD_FAILURE() << "no commit " << commit;
        return cache[commit];
      });
  report_stale_strings(run, judged->stale);
  return judged;
}

// "line NAME commit date 'old text' 'translation'" per stale string.
std::string shown(const Judged& judged) {
  std::string out;
  for (const StaleString& s : judged.stale) {
    out += std::to_string(s.line) + " " + judged.master->table.slots[s.id]->name + " " +
           s.commit.substr(0, 1) + " " + s.date + " '" + s.old_text + "' '" + s.translation + "'\n";
  }
  return out;
}

TEST(StaleStrings, AreJudgedByTheCommitOfEachTranslatedLine) {
  const BlameLine N = not_committed();
  struct Case {
    const char* what;
    std::vector<BlameLine> blame;  // lines 1 to 7
    const char* stale;
  };
  const Case cases[] = {
      {"master changed after the translation: A, C and E, with the texts then",
       {from(0), from(0), from(0), from(0), from(0), from(0), from(0)},
       "2 A 1 2026-03-01 'Apple then' 'Apfel'\n"
       "4 C 1 2026-03-01 'Cherry then' 'Kirsche'\n"
       "6 E 1 2026-03-01 'Elder then' 'Holunder'\n"},
      {"the same texts in another order: nothing",
       {from(1), from(1), from(1), from(1), from(1), from(1), from(1)},
       ""},
      {"not committed yet: fresh", {N, N, N, N, N, N, N}, ""},
      {"a case line of a stale string that its main line is fresh by",
       {N, from(1), from(1), from(1), from(0), N, from(1)},
       "5 C 1 2026-03-01 'Cherry then' 'Kirschen'\n"},
      {"both stale: one warning, at the main line",
       {N, N, N, from(0), from(0), from(0), from(0)},
       "4 C 1 2026-03-01 'Cherry then' 'Kirsche'\n6 E 1 2026-03-01 'Elder then' 'Holunder'\n"},
      {"no master in that commit, or an unreadable one: not judged",
       {from(2), from(2), from(3), from(3), from(2), from(3), from(2)},
       ""},
      {"the string absent in that commit, or its name another's: not judged",
       {from(4), from(4), from(4), from(4), from(4), from(4), from(4)},
       ""},
      {"a blame shorter than the file judges what it covers",
       {from(0), from(0)},
       "2 A 1 2026-03-01 'Apple then' 'Apfel'\n"},
      {"no blame at all: fresh", {}, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Judged> judged = judge(c.blame);
    EXPECT_EQ(c.stale, shown(*judged)) << c.what;
    for (const auto& [commit, reads] : judged->reads) EXPECT_EQ(1, reads) << c.what;
  }
}

TEST(StaleStrings, AreListedInTheOrderOfTheirLinesAndAtTheFirstStaleLine) {
  // Not in the master's order; C's case lines come out of the reading last first.
  constexpr const char* REORDERED =
      "##case nom gen\n"  // 1
      "E:Holunder\n"      // 2
      "C:Kirsche\n"       // 3
      "C.nom:Kirschen\n"  // 4
      "C.gen:Kirschen\n"  // 5
      "A:Apfel\n";        // 6
  const BlameLine N = not_committed();
  std::unique_ptr<Judged> judged = judge({N, from(0), N, from(0), from(0), from(0)}, REORDERED);
  EXPECT_EQ(
      "2 E 1 2026-03-01 'Elder then' 'Holunder'\n"
      "4 C 1 2026-03-01 'Cherry then' 'Kirschen'\n"
      "6 A 1 2026-03-01 'Apple then' 'Apfel'\n",
      shown(*judged));
}

TEST(StaleStrings, GiveOneWarningEachAtTheirLine) {
  std::unique_ptr<Judged> judged =
      judge({not_committed(), from(0), from(1), from(1), from(0), from(1), from(1)});
  // The commit is cut to 12 digits in the message, while StaleString keeps all 40.
  EXPECT_EQ(
      "lang/german.txt:2: Warning: String 'A' is stale: translated in 111111111111 (2026-03-01), "
      "when its master text was 'Apple then'\n"
      "lang/german.txt:5: Warning: String 'C' is stale: translated in 111111111111 (2026-03-01), "
      "when its master text was 'Cherry then'\n",
      judged->messages);
  EXPECT_EQ(2, judged->translation->diag.warning_count);
  EXPECT_EQ(0, judged->translation->diag.error_count);
}

TEST(StaleStrings, AnOldMasterIsReadWithoutAWord) {
  TestRun master;
  read_language_text(master.run, MASTER_FILE, TODAY, true);
  const Master& today = finish_master(master.run);
  // Errors and a fatal problem of an old master are not this run's.
  const std::string faulty = "A:one\nA:twice\nB.nom:no base\nC:Cherry then\n";
  // Captured around both calls, as a message that escaped the old run's own capture would land
  // here rather than in `master.messages`.
  testing::internal::CaptureStderr();
  OldMasterTexts texts = changed_master_texts(today, &faulty);
  const std::string unreadable = "C:Cherry then\n##bogus\n";
  OldMasterTexts none = changed_master_texts(today, &unreadable);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("", master.messages);
  ASSERT_EQ(2u, texts.size());
  // Of a name given twice the first text stands, and the error does not end the reading: C,
  // further down, is still compared.
  EXPECT_STREQ("one", texts.find(find_string(today.table, "A")->id));
  // A case line without its base makes no string B, so null here means that the old master lacks
  // it, not that its text is the same.
  EXPECT_EQ(nullptr, texts.find(find_string(today.table, "B")->id));
  EXPECT_STREQ("Cherry then", texts.find(find_string(today.table, "C")->id));
  EXPECT_EQ(0u, none.size());
}

// Comparisons made against a master read earlier hold only for a master with its strings.
TEST(StaleStrings, SameMasterTextsMeansTheSameStringsAtTheSameIds) {
  // Ids follow the order of the strings. A comment line takes no id, so it changes nothing, but
  // swapping B and C gives the same names and texts at other ids, which is a difference.
  struct Case {
    const char* other;
    bool same;
  } cases[] = {
      {TODAY, true},
      {"##case nom\nA:Apple now\nB:Banana\n# a comment\nC:Cherry now\nD:Date\nE:Elder now\n", true},
      {"##case nom\nA:Apple now\nB:Banana\nC:Cherry then\nD:Date\nE:Elder now\n", false},
      {"##case nom\nA:Apple now\nB:Banana\nC:Cherry now\nD:Date\n", false},
      {"##case nom\nA:Apple now\nB:Banana\nC:Cherry now\nD:Date\nE:Elder now\nF:Fig\n", false},
      {"##case nom\nA:Apple now\nC:Cherry now\nB:Banana\nD:Date\nE:Elder now\n", false},
      {"##case nom\nA:Apple now\nB:Banana\nCC:Cherry now\nD:Date\nE:Elder now\n", false},
  };
  TestRun today;
  read_language_text(today.run, MASTER_FILE, TODAY, true);
  for (const Case& c : cases) {
    TestRun other;
    read_language_text(other.run, MASTER_FILE, c.other, true);
    EXPECT_EQ(c.same, same_master_texts(*today.run.master, *other.run.master)) << c.other;
    // The comparison walks the strings of its first argument only, so the other direction is
    // checked too: a string missing on either side must count.
    EXPECT_EQ(c.same, same_master_texts(*other.run.master, *today.run.master)) << c.other;
  }
}

}  // namespace
}  // namespace lexicomp
