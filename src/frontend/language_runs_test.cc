/*
 * Runs run_languages on real files in a temporary workspace and compares records, packs on disk
 * and exit status with what each language file should lead to. A test writes its files first, then
 * enters the workspace through InDirectory, because the paths it passes, such as lang/a.txt, are
 * relative. The guard is declared after the workspace, so it is destroyed first and the old
 * directory is back before the workspace goes.
 */
#include "frontend/language_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

// Runs in `dir` for as long as it lives, as lexicomp runs where lang/ and table/ are.
class InDirectory {
 public:
  // The old directory is saved in the initializer, before the body changes it. The current
  // directory belongs to the whole process, so two of these must nest, not overlap.
  explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(old_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path old_;
};

// What a run gave, in a form to compare: every record, then every file under lang/.
std::string shown(const RunOutcome& outcome, const testing_support::TempDir& dir) {
  // The master's record comes first, then the translations in the order of the outcome, so a
  // changed order shows as a difference too. Packs enter by size, or as "none" when absent.
  std::string out = record_text(outcome.master) + " " + state_name(outcome.master.state) + "\n";
  for (const ResultRecord& record : outcome.translations) {
    out += record_text(record) + " " + state_name(record.state) + " " +
           std::to_string(record.warnings) + "/" + std::to_string(record.errors) + "\n";
  }
  for (const char* pack : {"lang/english.lng", "lang/a.lng", "lang/b.lng", "lang/c.lng",
                           "lang/d.lng", "table/strings.h"}) {
    out += std::string(pack) + ": " +
           (dir.exists(pack) ? std::to_string(dir.read(pack).size()) : "none") + "\n";
  }
  return out;
}

// In b, the commands of A and B differ from the master's and Z has no master string, which gives
// the 2 rejected and 1 unknown expected below. File a leaves out C and is still written.
void write_languages(const testing_support::Workspace& w) {
  w.write("lang/english.txt",
          "##name English\nA:apple {NUM}\nB:{BLUE}blue\nC:{NUM} {P cat cats}\n");
  w.write("lang/a.txt", "##name A\nA:a {NUM}\nB:{BLUE}b\n");           // written
  w.write("lang/b.txt", "##name B\nA:{STRING}\nB:x\nZ:unknown\n");     // rejected lines
  w.write("lang/c.txt", "##name C\n##plural 99\nA:c\n");               // fatal
  w.write("lang/d.txt", "##name D\nA:d {NUM}\nB:no colon here\nC\n");  // an error
}

TEST(RunLanguages, TheOutcomeIsTheSameWhateverTheJobs) {
  const std::vector<std::string> translations = {"lang/a.txt", "lang/b.txt", "lang/c.txt",
                                                 "lang/d.txt"};
  std::string first;
  // One job gives the reference text, and 8 is more than the four translations. Each round gets a
  // new workspace, so no pack of an earlier round can pass for output of this one.
  for (int32_t jobs : {1, 2, 3, 8}) {
    SCOPED_TRACE(jobs);
    testing_support::Workspace w;
    write_languages(w);
    InDirectory in(w.path());
    Options options;
    options.all = true;
    options.jobs = jobs;
    RunOutcome outcome = run_languages(options, true, translations);
    // An assertion that stops the test, since the lines below index up to 3.
    ASSERT_EQ(4u, outcome.translations.size());
    EXPECT_EQ(RecordState::WRITTEN, outcome.master.state);
    EXPECT_EQ(RecordState::WRITTEN, outcome.translations[0].state);
    EXPECT_EQ(RecordState::WRITTEN, outcome.translations[1].state);
    EXPECT_EQ(2, outcome.translations[1].rejected);
    EXPECT_EQ(1, outcome.translations[1].unknown);
    EXPECT_EQ(RecordState::FATAL, outcome.translations[2].state);
    EXPECT_EQ(RecordState::FAILED, outcome.translations[3].state);
    EXPECT_EQ(1, exit_status(outcome, options));
    std::string now = shown(outcome, w);
    // Filled in the round with one job, which then compares with itself; the later rounds compare
    // with that text.
    if (first.empty()) first = now;
    EXPECT_EQ(first, now);
  }
  // Looking at the first text is enough, as the other rounds must equal it. The fatal c and the
  // failed d leave no pack, while a does.
  EXPECT_NE(std::string::npos, first.find("lang/c.lng: none")) << first;
  EXPECT_NE(std::string::npos, first.find("lang/d.lng: none")) << first;
  EXPECT_EQ(std::string::npos, first.find("lang/a.lng: none")) << first;
}

// With a fatal master the translations get no records at all, not fatal ones, so the exit status 1
// comes from the master's record alone.
TEST(RunLanguages, AFatalMasterEndsEveryLanguageAndWritesNothing) {
  testing_support::Workspace w;
  w.write("lang/english.txt", "##plural 99\nA:a\n");
  w.write("lang/a.txt", "A:a\n");
  InDirectory in(w.path());
  Options options;
  options.jobs = 4;
  RunOutcome outcome = run_languages(options, true, {"lang/a.txt"});
  EXPECT_EQ(RecordState::FATAL, outcome.master.state);
  EXPECT_TRUE(outcome.translations.empty());
  EXPECT_FALSE(w.exists("lang/english.lng"));
  EXPECT_FALSE(w.exists("lang/a.lng"));
  EXPECT_EQ(1, exit_status(outcome, options));
}

TEST(RunLanguages, AFileThatCannotBeReadEndsOnlyItsOwnJob) {
  testing_support::Workspace w;
  write_languages(w);
  InDirectory in(w.path());
  Options options;
  options.jobs = 3;
  // The missing file is among those read ahead while the master is read.
  RunOutcome outcome = run_languages(options, false, {"lang/a.txt", "lang/missing.txt"});
  // The missing file still has its own record at its place in the given order, so index 1 is
  // valid.
  ASSERT_EQ(2u, outcome.translations.size());
  EXPECT_EQ(RecordState::CHECK, outcome.master.state);  // a reference, not written
  EXPECT_EQ(RecordState::WRITTEN, outcome.translations[0].state);
  EXPECT_EQ(RecordState::FATAL, outcome.translations[1].state);
  EXPECT_TRUE(w.exists("lang/a.lng"));
  EXPECT_FALSE(w.exists("lang/english.lng"));
}

}  // namespace
}  // namespace lexicomp
