// --all against the separate runs it stands for, and the options that judge a whole run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::files_under;
using testing_support::ProcessResult;
using testing_support::Workspace;

// A master with arguments, plurals, genders and a case, and translations that between them
// warn, err, end fatally, leave strings out and name strings the master lacks.
const char* const MASTER =
    "##plural 0\n"
    "##gender m f\n"
    "##case nom\n"
    "STR_A:Hello\n"
    "STR_B:{NUM} item{P \"\" s}\n"
    "STR_C:{STRING} and {CURRENCY}\n"
    "STR_C.nom:{STRING} and {CURRENCY} (nom)\n"
    "STR_D:{G=m}Train\n"
    "##id 0x800\n"
    "STR_E:{BLACK}Far away\n";

const std::map<std::string, std::string> TRANSLATIONS = {
    {"lang/clean.txt", "##name Clean\nSTR_A:Hallo\nSTR_B:{NUM} Ding{P \"\" e}\nSTR_C::\n"},
    {"lang/warns.txt", "STR_A:Bonjour\nSTR_B:{CURRENCY} faux\nSTR_UNKNOWN:x\n"},
    {"lang/errs.txt", "STR_A:a\nSTR_A:again\nno colon here\n"},
    {"lang/fatal.txt", "STR_A:ok\nSTR_B:{FOO\nSTR_C:{STRING.xyz} and {CURRENCY}\n"},
    {"lang/cases.txt", "##case nom akk\nSTR_C.akk:{STRING} und {CURRENCY}\nSTR_D:{G=m}Zug\n"},
    {"lang/empty.txt", ""},
};

void fill(const Workspace& ws, const std::string& master) {
  ws.write("lang/english.txt", master);
  for (const auto& [file, text] : TRANSLATIONS) ws.write(file, text);
  // The fatal one's old pack must survive both ways.
  ws.write("lang/fatal.lng", "old fatal pack");
}

struct Outcome {
  int status = 0;
  std::string err;
  std::map<std::string, std::string> files;
};

// What `lexicomp [mode]` and then `lexicomp [mode] lang/X.txt` for every X give together, as
// --all must: the master's messages once, then each translation's own, in name order.
Outcome separate_runs(const Workspace& ws, const std::vector<std::string>& mode) {
  // The lines every translation run prints while it reads the master: those of a run whose
  // translation cannot even be opened, but for that last line.
  const std::string no_file = ws.run({"no-such-file"}).err;
  const std::string master_lines = no_file.substr(0, no_file.rfind("no-such-file:0: FATAL: "));

  Outcome s;
  ProcessResult master = ws.run(mode);
  s.status = master.status;
  s.err = master.err;
  for (const auto& [file, text] : TRANSLATIONS) {
    std::vector<std::string> args = mode;
    args.push_back(file);
    ProcessResult r = ws.run(args);
    s.status = std::max(s.status, r.status);
    EXPECT_EQ(0u, r.err.rfind(master_lines, 0)) << r.err;
    s.err += r.err.substr(master_lines.size());
  }
  s.files = files_under(ws.path());
  return s;
}

Outcome all_run(const Workspace& ws, std::vector<std::string> args) {
  ProcessResult r = ws.run(args);
  EXPECT_EQ("", r.out);
  return {r.status, r.err, files_under(ws.path())};
}

TEST(AllRun, GivesWhatTheSeparateRunsGive) {
  const struct {
    const char* what;
    std::string master;
  } masters[] = {
      {"a clean master", MASTER},
      {"a master with warnings and an error",
       std::string(MASTER) + "STR_F:{1:BLUE}\nSTR_G:x {NOSUCH}\nSTR_A:again\n"},
      {"a master whose pack ends fatally", std::string(MASTER) + "STR_H:{NUM}{P one}\n"},
  };
  const std::vector<std::vector<std::string>> modes = {{}, {"-t"}, {"-w"}, {"-t", "-w"}};
  for (const auto& m : masters) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(m.what) + ", mode " + (mode.empty() ? "none" : mode.back()));
      Workspace one_by_one;
      fill(one_by_one, m.master);
      Outcome expected = separate_runs(one_by_one, mode);
      // Every kind of outcome is in the fixture.
      EXPECT_NE(std::string::npos, expected.err.find("lang/fatal.txt:2: "));
      EXPECT_NE(std::string::npos, expected.err.find("lang/errs.txt:2: Error: "));
      for (const char* jobs : {"--jobs=1", "--jobs=3", "--jobs=64"}) {
        SCOPED_TRACE(jobs);
        Workspace together;
        fill(together, m.master);
        std::vector<std::string> args = mode;
        args.push_back("--all");
        args.push_back(jobs);
        Outcome got = all_run(together, args);
        EXPECT_EQ(expected.status, got.status);
        EXPECT_EQ(expected.err, got.err);
        EXPECT_EQ(expected.files, got.files);
      }
    }
  }
}

// Files large enough that their lines are read in pieces on several threads, with faults
// all through them: one thread and many give the same packs, header and messages.
TEST(AllRun, FilesReadOnManyThreadsGiveWhatOneGives) {
  std::string master = "##plural 0\n##case nom\n";
  std::string de = "##case nom akk\n";
  std::string fr;
  for (int i = 0; i < 8000; ++i) {
    std::string name = "STR_" + std::to_string(i);
    master += name + ":{NUM} text of a master string, long enough to need threads\n";
    if (i % 1000 == 1) master += "# comment\n\n" + name + ".nom:{NUM} nom\r\n";
    if (i % 3 != 0) de += name + ":{NUM} deutscher Text, lang genug\r\n";
    if (i % 1100 == 2) de += name + ".akk:{NUM} akk\nSTR_NONE_" + name + ":x\nno colon\n";
    if (i % 2 == 0) fr += name + ":{NUM} texte, assez long pour les threads\n";
    if (i % 1300 == 4) fr += name + ":{STRING} faux\n";
  }
  Outcome outcomes[2];
  const char* jobs[] = {"--jobs=1", "--jobs=8"};
  for (int k = 0; k < 2; ++k) {
    Workspace ws;
    ws.write("lang/english.txt", master);
    ws.write("lang/de.txt", de);
    ws.write("lang/fr.txt", fr + "STR_1:last line without a line feed");
    outcomes[k] = all_run(ws, {"--all", "-t", jobs[k]});
  }
  EXPECT_NE(std::string::npos, outcomes[0].err.find("lang/de.txt:5: Warning: String name"));
  EXPECT_NE(std::string::npos, outcomes[0].err.find("lang/de.txt:6: Error: Line has no"));
  EXPECT_NE(std::string::npos, outcomes[0].err.find("lang/fr.txt:4: Error: "));
  EXPECT_EQ(outcomes[0].status, outcomes[1].status);
  EXPECT_EQ(outcomes[0].err, outcomes[1].err);
  EXPECT_EQ(outcomes[0].files, outcomes[1].files);
}

TEST(AllRun, AFatalMasterEndsTheRun) {
  Workspace ws;
  fill(ws, std::string(MASTER) + "##plural 99\n");
  ProcessResult r = ws.run({"--all"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/english.txt:11: FATAL: Invalid pluralform 99\n", r.err);
  for (const auto& [file, bytes] : files_under(ws.path())) {
    if (file == "lang/fatal.lng") continue;  // the old one, from before
    EXPECT_EQ(std::string::npos, file.find(".lng")) << file << " was written";
  }
  EXPECT_EQ("old fatal pack", ws.read("lang/fatal.lng"));
}

// Only lang/*.txt as a shell would list them; what looks like a translation but is not compiled
// is named, so that nobody wonders where its pack went.
TEST(AllRun, FindsTheTranslationsOfLang) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  ws.write("lang/b.txt", "STR_A:b\n");
  ws.write("lang/OLD.TXT", "STR_A:old\n");
  ws.write("lang/sub/c.txt", "STR_A:c\n");
  ws.write("lang/.hidden.txt", "STR_A:h\n");
  ws.write("lang/notes.md", "x\n");
  ws.write("elsewhere/linked.txt", "STR_A:linked\n");
  fs::create_symlink(ws.path() / "elsewhere/linked.txt", ws.path() / "lang/a.txt");
  fs::create_symlink(ws.path() / "nowhere.txt", ws.path() / "lang/dangling.txt");
  fs::create_directories(ws.path() / "lang/dir.txt");
  ProcessResult r = ws.run({"--all", "--stats"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "lang/OLD.TXT:0: Warning: not compiled: --all compiles the files lang/*.txt\n"
      "lang/sub/c.txt:0: Warning: not compiled: --all compiles the files lang/*.txt\n",
      r.err);
  EXPECT_EQ(
      "lang/english.txt: 1 string, 0 case variants, version 0xA41B4DDC\n"
      "lang/a.txt: 1 of 1 string translated (100.0%), 0 untranslated (0 rejected, 0 missing), 0 "
      "unknown\n"
      "lang/b.txt: 1 of 1 string translated (100.0%), 0 untranslated (0 rejected, 0 missing), 0 "
      "unknown\n",
      r.out);
  EXPECT_TRUE(ws.exists("lang/a.lng"));
  EXPECT_FALSE(ws.exists("lang/OLD.TXT.lng"));
  EXPECT_FALSE(ws.exists("lang/sub/c.lng"));
}

// Names, sizes, bytes and modification times of everything under a directory.
std::string listing(const fs::path& root) {
  std::string out;
  std::map<std::string, std::string> lines;
  std::map<std::string, std::string> files = files_under(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    auto time = fs::last_write_time(entry.path()).time_since_epoch().count();
    std::string line = name + " " + std::to_string(time);
    if (entry.is_regular_file()) {
      line += " " + std::to_string(entry.file_size()) + " " + files[name];
    }
    lines[name] = line;
  }
  for (const auto& [name, line] : lines) out += line + "\n";
  return out;
}

TEST(CheckRun, WritesNothingAndSaysWhatTheRunWould) {
  const std::vector<std::vector<std::string>> runs = {
      {},        {"lang/warns.txt"}, {"-w", "lang/clean.txt"}, {"lang/fatal.txt"},
      {"--all"}, {"-t", "--all"}};
  for (const auto& args : runs) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    Workspace real;
    fill(real, MASTER);
    ProcessResult written = real.run(args);

    Workspace ws;
    fill(ws, MASTER);
    // An old header and pack, an old tmp.xxx and a directory, whose times must not change.
    ws.write("table/strings.h", "old header");
    ws.write("lang/english.lng", "old pack");
    ws.write("tmp.xxx", "old temporary");
    const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(ws.path())) {
      fs::last_write_time(entry.path(), old_time);
    }
    fs::last_write_time(ws.path(), old_time);
    const std::string before = listing(ws.path());
    std::vector<std::string> check = args;
    check.push_back("--check");
    ProcessResult r = ws.run(check);
    EXPECT_EQ(before, listing(ws.path()));
    EXPECT_EQ(old_time, fs::last_write_time(ws.path()));
    EXPECT_EQ(written.status, r.status);
    EXPECT_EQ(written.err, r.err);
  }
}

}  // namespace
}  // namespace lexicomp
