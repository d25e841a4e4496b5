// --stale end to end, on a repository each test makes: which strings' translations are out of
// date by the history, what the records and the page say of them, and the runs git fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testing/git_repo.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::GitRepo;
using testing_support::IsolatedGit;
using testing_support::ProcessResult;
using testing_support::run_lexicomp;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;

// A blank, and a byte that is not UTF-8, in the translation's name; the repository's own path
// has a blank and UTF-8.
const std::string TRANSLATION =
    "lang/fran\xE7"
    "ais neu.txt";
const std::string UNTRACKED = "lang/untracked.txt";

// The commits of the history, then the working tree.
constexpr int STEPS = 5;
constexpr int WORKING_TREE = 4;
const char* const DATES[WORKING_TREE] = {
    "2026-01-05T10:00:00 +0000",
    // Already 2026-02-02 in UTC: the date shown is the author's.
    "2026-02-01T23:30:00 -0500",
    "2026-03-01T08:00:00 +0100",
    "2026-04-01T12:00:00 +0000",
};
const char* const SHOWN_DATES[WORKING_TREE] = {"2026-01-05", "2026-02-01", "2026-03-01",
                                               "2026-04-01"};

// A string with its history: its master text, translation and case line (".nom") as each
// step sets them (nullptr: as before, or none yet). In step 0 the master file had another name.
struct History {
  const char* name;
  const char* master[STEPS];
  const char* main[STEPS];
  const char* case_line[STEPS];
  bool moved = false;  // from step 2 on, its master line stands first
  // Stale: the step whose commit its warning names, at its case line or its main line.
  int stale_step = -1;
  bool at_case_line = false;
  const char* old_text = nullptr;
};

const History HISTORIES[] = {
    {"CHANGED",
     {nullptr, "Old changed", nullptr, "New changed"},
     {nullptr, "Geaendert"},
     {},
     false,
     1,
     false,
     "Old changed"},
    {"CHANGED_BACK", {nullptr, "Back", "Forth", "Back"}, {nullptr, "Zurueck"}, {}},
    {"MOVED", {nullptr, "Moved"}, {nullptr, "Verschoben"}, {}, true},
    {"SAME_COMMIT", {nullptr, "Same old", "Same new"}, {nullptr, "Gleich alt", "Gleich neu"}, {}},
    {"TRANSLATED_LATER",
     {nullptr, "Later old", "Later new"},
     {nullptr, "Spaeter alt", nullptr, "Spaeter neu"},
     {}},
    {"TRANSLATION_EDITED",
     {nullptr, "Edited old", "Edited new"},
     {nullptr, "Bearbeitet alt", nullptr, nullptr, "Bearbeitet neu"},
     {}},
    {"MASTER_EDITED",
     {nullptr, "Master old", nullptr, nullptr, "Master new"},
     {nullptr, "Meister"},
     {},
     false,
     1,
     false,
     "Master old"},
    {"CASE_LINE",
     {nullptr, "Case old", "Case new"},
     {nullptr, "Fall alt", "Fall neu"},
     {nullptr, "Fall alt (nom)"},
     false,
     1,
     true,
     "Case old"},
    {"CASE_AND_MAIN",
     {nullptr, "Both old", nullptr, "Both new"},
     {nullptr, "Beide"},
     {nullptr, "Beide (nom)"},
     false,
     1,
     false,
     "Both old"},
    // Translated when the master file had another name: that commit has no master file.
    {"RENAMED", {"Renamed old", "Renamed new"}, {"Umbenannt"}, {}},
    // Translated before the master had it.
    {"ABSENT", {nullptr, nullptr, "Absent"}, {nullptr, "Abwesend"}, {}},
    {"UNTRANSLATED", {nullptr, "Nobody"}, {}, {}},
};

// The latest text a step has set, up to `step`.
const char* as_of(const char* const (&texts)[STEPS], int step) {
  const char* text = nullptr;
  for (int k = 0; k <= step; ++k) text = texts[k] != nullptr ? texts[k] : text;
  return text;
}

std::string master_at(int step) {
  std::string out = "##case nom\n";
  std::string moved;
  for (const History& h : HISTORIES) {
    const char* text = as_of(h.master, step);
    if (text == nullptr) continue;
    std::string line = std::string(h.name) + ":" + text + "\n";
    (h.moved && step >= 2 ? moved : out) += line;
  }
  return step >= 2 ? "##case nom\n" + moved + out.substr(11) : out;
}

// The translation at `step`, and where each string's main and case lines are.
std::string translation_at(int step, std::map<std::string, std::pair<int, int>>* lines) {
  std::string out = "##case nom\n";
  int line = 1;
  for (const History& h : HISTORIES) {
    const char* main = as_of(h.main, step);
    const char* variant = as_of(h.case_line, step);
    if (main == nullptr) continue;
    out += std::string(h.name) + ":" + main + "\n";
    int main_line = ++line;
    int case_line = 0;
    if (variant != nullptr) {
      out += std::string(h.name) + ".nom:" + variant + "\n";
      case_line = ++line;
    }
    if (lines != nullptr) (*lines)[h.name] = {main_line, case_line};
  }
  return out;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every file under `root` but git's own, with its bytes.
std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) out[fs::relative(it->path(), root).string()] = read_file(it->path());
  }
  return out;
}

// The histories as a repository whose game, with lang/ and table/, is in a subdirectory, and
// the translation's working tree edits left uncommitted, with an untracked copy of it.
struct Fixture {
  TempDir temp;
  IsolatedGit isolated{temp.path()};
  GitRepo repo{temp.path() / "repo \xC3\xBC dir"};
  fs::path game = repo.root() / "game";
  std::string commits[WORKING_TREE];
  std::map<std::string, std::pair<int, int>> lines;  // of the translation as it is

  Fixture() {
    fs::create_directories(game / "table");
    write_file(game / "lang/master.txt", "RENAMED:Renamed old\n");
    write_file(game / TRANSLATION, translation_at(0, nullptr));
    commits[0] = repo.commit("step 0", DATES[0]);
    fs::remove(game / "lang/master.txt");
    for (int step = 1; step < WORKING_TREE; ++step) {
      write_file(game / "lang/english.txt", master_at(step));
      write_file(game / TRANSLATION, translation_at(step, nullptr));
      commits[step] = repo.commit("step " + std::to_string(step), DATES[step]);
    }
    write_file(game / "lang/english.txt", master_at(WORKING_TREE));
    write_file(game / TRANSLATION, translation_at(WORKING_TREE, &lines));
    write_file(game / UNTRACKED, translation_at(WORKING_TREE, nullptr));
  }

  ProcessResult run(const std::vector<std::string>& args) const { return run_lexicomp(game, args); }

  // The warnings the histories call for, in line order.
  std::string expected_warnings(const std::string& file) const {
    std::map<int, std::string> by_line;
    for (const History& h : HISTORIES) {
      if (h.stale_step < 0) continue;
      int line = h.at_case_line ? lines.at(h.name).second : lines.at(h.name).first;
      by_line[line] = file + ":" + std::to_string(line) + ": Warning: String '" + h.name +
                      "' is stale: translated in " + commits[h.stale_step].substr(0, 12) + " (" +
                      SHOWN_DATES[h.stale_step] + "), when its master text was '" + h.old_text +
                      "'\n";
    }
    std::string out;
    for (const auto& [line, warning] : by_line) out += warning;
    return out;
  }
};

TEST(Stale, EachStringIsJudgedByItsHistory) {
  Fixture f;
  // The fixture has what the table says: the translation's edit is uncommitted, the old
  // master file gone.
  EXPECT_NE("", f.repo.git({"status", "--porcelain", "--", "game/lang"}));
  ProcessResult r = f.run({"--check", "--stale", TRANSLATION});
  EXPECT_EQ(f.expected_warnings(TRANSLATION), r.err);
  EXPECT_EQ(4, std::count(r.err.begin(), r.err.end(), '\n'));
  EXPECT_EQ("", r.out);
  EXPECT_EQ(0, r.status);
  // They are warnings.
  ProcessResult failing = f.run({"--check", "--stale", "--fail-on=warning", TRANSLATION});
  EXPECT_EQ(r.err, failing.err);
  EXPECT_EQ(1, failing.status);

  // Without --stale, nothing of it.
  ProcessResult plain = f.run({"--check", TRANSLATION});
  EXPECT_EQ("", plain.err);
  EXPECT_EQ(0, plain.status);
  EXPECT_EQ(0, f.run({"--check", "--fail-on=warning", TRANSLATION}).status);

  // A link is judged by the history of the file it leads to.
  fs::create_symlink(fs::path(TRANSLATION).filename(), f.game / "lang/link.txt");
  ProcessResult linked = f.run({"--check", "--stale", "lang/link.txt"});
  EXPECT_EQ(f.expected_warnings("lang/link.txt"), linked.err);

  // An untracked translation has no history: every line is fresh.
  ProcessResult untracked = f.run({"--check", "--stale", "--fail-on=warning", UNTRACKED});
  EXPECT_EQ("", untracked.err);
  EXPECT_EQ(0, untracked.status);
}

TEST(Stale, RecordsCountTheStaleStringsAsPartOfTheTranslated) {
  Fixture f;
  ProcessResult text = f.run({"--check", "--stale", "--stats", TRANSLATION});
  const std::string master_line = "lang/english.txt: 12 strings, 0 case variants, version ";
  ASSERT_EQ(0u, text.out.find(master_line)) << text.out;
  EXPECT_EQ(TRANSLATION +
                ": 11 of 12 strings translated (91.6%), 1 untranslated (0 rejected, 1 missing), "
                "0 unknown, 4 stale [check]\n",
            text.out.substr(text.out.find('\n') + 1));
  // Without --stale the line is as ever.
  ProcessResult plain = f.run({"--check", "--stats", TRANSLATION});
  EXPECT_EQ(TRANSLATION +
                ": 11 of 12 strings translated (91.6%), 1 untranslated (0 rejected, 1 missing), "
                "0 unknown [check]\n",
            plain.out.substr(plain.out.find('\n') + 1));

  for (bool stale : {true, false}) {
    std::vector<std::string> args = {"--check", "--stats=json", TRANSLATION};
    if (stale) args.push_back("--stale");
    nlohmann::json doc = nlohmann::json::parse(f.run(args).out);
    EXPECT_FALSE(doc["master"].contains("stale"));
    const nlohmann::json& record = doc["translations"][0];
    EXPECT_EQ(11, record["translated"]);
    EXPECT_EQ(stale, record.contains("stale"));
    if (stale) {
      EXPECT_EQ(4, record["stale"]);
    }
  }
  nlohmann::json untracked =
      nlohmann::json::parse(f.run({"--check", "--stale", "--stats=json", UNTRACKED}).out);
  EXPECT_EQ(0, untracked["translations"][0]["stale"]);
}

TEST(Stale, TheStatusPageHatchesAndListsThem) {
  Fixture f;
  ProcessResult r = f.run({"--check", "--stale", "--report=status.html", TRANSLATION});
  EXPECT_EQ(0, r.status);
  std::string page = read_file(f.game / "status.html");
  const std::string shown_file =
      "lang/fran\xC3\xA7"
      "ais neu.txt";
  for (const std::string& fragment : {
           std::string("<div class=bar title=\"11 translated, 4 of them stale, 0 rejected, 1 "
                       "missing\"><i class=T style=\"flex-grow:7\"></i><i class=S "
                       "style=\"flex-grow:4\"></i><i class=M style=\"flex-grow:1\"></i></div>"),
           std::string("<td class=n>11<td class=n>4<td class=n>0<td class=n>1<td class=n>0<td>"),
           std::string("<th class=n><i class=T></i>Translated<th class=n><i class=S></i>Stale"
                       "<th class=n><i class=R></i>Rejected"),
           std::string("<span><i class=S></i>stale (translated, master text changed since)"
                       "</span>"),
           std::string(" &middot; 4 stale strings</span></summary>"),
           std::string("<h3>Stale strings (4)</h3>\n"),
           "<tr><td>" + shown_file + ":" + std::to_string(f.lines.at("CHANGED").first) +
               "<td>CHANGED<td>" + f.commits[1].substr(0, 12) +
               " (2026-02-01)<td class=t>Old changed<td class=t>New changed<td class=t>"
               "Geaendert\n",
           "<tr><td>" + shown_file + ":" + std::to_string(f.lines.at("CASE_LINE").second) +
               "<td>CASE_LINE<td>" + f.commits[1].substr(0, 12) +
               " (2026-02-01)<td class=t>Case old<td class=t>Case new<td class=t>Fall alt (nom)\n",
       }) {
    EXPECT_NE(std::string::npos, page.find(fragment)) << fragment;
  }
  // Without --stale the page has none of it.
  ASSERT_EQ(0, f.run({"--check", "--report=plain.html", TRANSLATION}).status);
  std::string plain = read_file(f.game / "plain.html");
  for (const char* absent : {"class=S", "stale", "Stale"}) {
    EXPECT_EQ(std::string::npos, plain.find(absent)) << absent;
  }
  EXPECT_NE(std::string::npos,
            plain.find("<div class=bar title=\"11 translated, 0 rejected, 1 missing\"><i class=T "
                       "style=\"flex-grow:11\"></i><i class=M style=\"flex-grow:1\"></i></div>"));
}

TEST(Stale, AllGivesWhatTheSeparateRunsGive) {
  Fixture f;
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"--fail-on=warning"}, {"--keep-going"}}) {
    std::vector<std::string> master_args = {"--check", "--stats"};
    master_args.insert(master_args.end(), extra.begin(), extra.end());
    ProcessResult master = f.run(master_args);
    int status = master.status;
    std::string err = master.err;
    std::string out = master.out;
    // Sorted, as --all takes them.
    for (const std::string& file : {TRANSLATION, UNTRACKED}) {
      std::vector<std::string> args = master_args;
      args.push_back("--stale");
      args.push_back(file);
      ProcessResult one = f.run(args);
      status = std::max(status, one.status);
      err += one.err;
      out += one.out.substr(one.out.find('\n') + 1);
    }
    std::vector<std::string> all_args = master_args;
    all_args.push_back("--stale");
    all_args.push_back("--all");
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
      all_args.push_back(jobs);
      ProcessResult all = f.run(all_args);
      all_args.pop_back();
      EXPECT_EQ(err, all.err) << jobs;
      EXPECT_EQ(out, all.out) << jobs;
      EXPECT_EQ(status, all.status) << jobs;
    }
    EXPECT_NE("", err);
  }
}

// The real git, for a fake one that fails only some commands; empty when there is none.
std::string git_on_path() {
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path != nullptr ? path : ""; !rest.empty();) {
    size_t colon = rest.find(':');
    fs::path candidate = fs::path(rest.substr(0, colon)) / "git";
    if (fs::exists(candidate)) return candidate.string();
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  return "";
}

// A `git` of the test's own making on PATH, before the real one.
struct FakeGit {
  TempDir bin;
  ScopedEnvironment environment;
  FakeGit(const std::string& script, bool keep_path) {
    write_file(bin.path() / "git", "#!/bin/sh\n" + script);
    fs::permissions(bin.path() / "git", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    environment.set("PATH", bin.path().string() +
                                (keep_path && path != nullptr ? ":" + std::string(path) : ""));
  }
};

TEST(Stale, WhereTheHistoryCannotBeReadNothingIsReadOrWritten) {
  Fixture f;
  const std::map<std::string, std::string> before = contents(f.game);
  const std::string real_git = git_on_path();
  ASSERT_NE("", real_git);
  ScopedEnvironment real;
  real.set("REAL_GIT", real_git);
  struct Case {
    const char* what;
    std::string script;  // the git on PATH; empty: none at all
    bool keep_path;      // the real git still after it
    std::string cause;   // about the translation; under --all about the whole run
  };
  const Case cases[] = {
      {"no git on PATH", "", false, "--stale needs git, which is not on PATH"},
      {"a git that fails", "echo 'fatal: broken on purpose' >&2\nexit 1\n", false,
       "--stale needs a git work tree: fatal: broken on purpose"},
      {"a git whose blames fail",
       "for a in \"$@\"; do [ \"$a\" = blame ] && { echo 'fatal: no blame today' >&2; exit 1; }; "
       "done\nexec \"$REAL_GIT\" \"$@\"\n",
       true, "--stale cannot read the history: git blame failed: fatal: no blame today"},
      // Which master file each commit had is asked as its file's blame comes in.
      {"a git whose cat-file fails",
       "for a in \"$@\"; do [ \"$a\" = cat-file ] && { echo 'fatal: no cat today' >&2; exit 1; "
       "}; done\nexec \"$REAL_GIT\" \"$@\"\n",
       true,
       "--stale cannot read the history: git cat-file --batch-check ended before its reply: "
       "fatal: no cat today"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<FakeGit> fake;
    if (c.script.empty()) {
      fake = std::make_unique<FakeGit>("exit 0\n", false);
      fs::remove(fake->bin.path() / "git");
    } else {
      fake = std::make_unique<FakeGit>(c.script, c.keep_path);
    }
    for (bool all : {false, true}) {
      std::vector<std::string> args = {"--stale", "--stats"};
      if (all) {
        args.push_back("--all");
      } else {
        args.push_back(TRANSLATION);
      }
      ProcessResult r = f.run(args);
      EXPECT_EQ(1, r.status) << all;
      EXPECT_EQ("", r.out) << all;
      // One line, about the file or the run, naming the cause; a file's history is about it.
      bool about_run = all && !c.cause.starts_with("--stale cannot read the history");
      std::string file = about_run ? std::string("lang/english.txt") : TRANSLATION;
      EXPECT_EQ(file + ":0: Error: " + c.cause + "\n", r.err);
      EXPECT_EQ(before, contents(f.game)) << all;
    }
  }
}

// A shallow clone's blame gives its old lines to the boundary commit, which would hide them.
TEST(Stale, AShallowCloneIsRefused) {
  Fixture f;
  GitRepo clone(f.temp.path() / "clone");
  clone.git({"fetch", "-q", "--depth=1", "file://" + f.repo.root().string(), "main"});
  clone.git({"checkout", "-q", "FETCH_HEAD"});
  ProcessResult r = run_lexicomp(clone.root() / "game", {"--all", "--check", "--stale"});
  EXPECT_EQ(
      "lang/english.txt:0: Error: --stale needs the repository's history, and this is a shallow "
      "clone: fetch it whole (git fetch --unshallow)\n",
      r.err);
  EXPECT_EQ(1, r.status);
}

TEST(Stale, OutsideAWorkTree) {
  TempDir temp;
  IsolatedGit isolated{temp.path()};
  fs::path game = temp.path() / "game";
  write_file(game / "lang/english.txt", "A:a\n");
  write_file(game / "lang/german.txt", "A:b\n");
  fs::create_directories(game / "table");
  const std::map<std::string, std::string> before = contents(game);
  ProcessResult r = run_lexicomp(game, {"--stale", "lang/german.txt"});
  EXPECT_EQ(1, r.status);
  // git's own words say why.
  const std::string said = "lang/german.txt:0: Error: --stale needs a git work tree: ";
  EXPECT_EQ(0u, r.err.find(said)) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("not a git repository", said.size())) << r.err;
  EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  EXPECT_EQ(before, contents(game));
}

TEST(Stale, WithoutItGitIsNeverStarted) {
  Fixture f;
  const fs::path marker = f.temp.path() / "git was started";
  FakeGit fake("touch '" + marker.string() + "'\nexit 1\n", false);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "--stats", TRANSLATION},
        {"--all", "--check", "--report=page.html"},
        {},
        {TRANSLATION}}) {
    ProcessResult r = f.run(args);
    EXPECT_EQ(0, r.status) << r.err;
  }
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace lexicomp
