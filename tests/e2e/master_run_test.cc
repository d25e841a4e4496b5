// Master runs of the built binary: what lands in lang/ and table/, and what survives failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/hex.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;

// Checks the two outputs of a master run, the pack and the header, byte for byte and through
// failures. A run writes the pack first and the header after it, by way of tmp.xxx in the working
// directory, so a late failure can leave a new pack beside an old header. The failure tests plant
// recognisable old outputs, provoke one fault and check which output changed and which temporary
// file is left. The constants here give the output paths and the planted bytes.
const char* const PACK = "lang/english.lng";
const char* const HEADER = "table/strings.h";
const char* const OLD_PACK = "old pack bytes";
const char* const OLD_HEADER = "old header bytes";
// A typed empty list, so that EXPECT_EQ can compare it with the result of temporary_files.
const std::vector<std::string> NO_FILES;

TEST(MasterRun, WritesPackAndHeader) {
  Workspace ws;
  // The ids come out as 0, 1, 3, 0x7FF and 0x800. Id 2 is left as a gap, and 0x7FF is the last
  // slot of the first group of 2048, so STR_E opens the second.
  ws.write("lang/english.txt", "STR_A:a\nSTR_B:b\n##id 3\nSTR_C:c\n##id 0x7FF\nSTR_D:d\nSTR_E:e\n");
  ProcessResult r = ws.run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  // A gap starts a new paragraph with an explicit value, and a new group starts a new enum.
  EXPECT_EQ(
      "enum {\n\tSTR_A = 0x0,\n\tSTR_B,\n\n\tSTR_C = 0x3,\n\n\tSTR_D = 0x7FF,\n};\n\nenum {\n"
      "\tSTR_E = 0x800,\n};\n\nenum {\n"
      "\tLANGUAGE_PACK_IDENT = 0x474E414C, // Big Endian value for 'LANG' (LE is 0x 4C 41 4E 47)\n"
      "\tLANGUAGE_PACK_VERSION = 0xA09EEF09,\n};\n",
      ws.read(HEADER));
  std::string pack = ws.read(PACK);
  // Header 156; group 0 has 2048 slots, of which 4 hold a one-letter text of 2 bytes and 2044 are
  // empty; then 2 bytes for STR_E and one closing zero byte: 2211 in all.
  ASSERT_EQ(156u + 2044 + 4 * 2 + 2 + 1, pack.size());  // empty slots take one byte
  // The version 0xA09EEF09 is stored low byte first.
  EXPECT_EQ("4c 41 4e 47 09 ef 9e a0", hex(pack.substr(0, 8)));
  EXPECT_EQ("00 08 01 00", hex(pack.substr(88, 4)));  // group sizes 2048 and 1
  // A length byte precedes each text: a, b, the empty slot 2, c, and the empty slot 4.
  EXPECT_EQ("01 61 01 62 00 01 63 00", hex(pack.substr(156, 8)));
  // STR_D fills the last slot of group 0 and STR_E follows directly, with no mark between the
  // groups, before the closing zero.
  EXPECT_EQ("01 64 01 65 00", hex(pack.substr(pack.size() - 5)));
  EXPECT_FALSE(ws.exists("tmp.xxx"));
  EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
}

TEST(MasterRun, UnchangedHeaderIsNotRewrittenAndAChangedOneIs) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  ASSERT_EQ(0, ws.run().status);
  // A day back is far enough that a rewrite could not end up with the same time.
  const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(ws.path() / HEADER, old_time);
  ASSERT_EQ(0, ws.run().status);
  EXPECT_EQ(old_time, fs::last_write_time(ws.path() / HEADER));
  EXPECT_FALSE(ws.exists("tmp.xxx"));

  // Line ends count: a header with CRLF line ends is different and is replaced.
  std::string header = ws.read(HEADER);
  std::string crlf;
  // Each line end becomes CRLF and nothing else changes, so a comparison that ignored line ends
  // would wrongly keep this file.
  for (char c : header) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ws.write(HEADER, crlf);
  ASSERT_EQ(0, ws.run().status);
  EXPECT_EQ(header, ws.read(HEADER));
}

TEST(MasterRun, MissingTableDirectoryKeepsTheNewHeaderInTmp) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\nSTR_B:b\n");
  // fs::remove deletes a directory only if it is empty, which it is before the first run.
  fs::remove(ws.path() / "table");
  ProcessResult r = ws.run();
  EXPECT_EQ(1, r.status);
  // The message carries the number of the last line read, here 2, although the fault has nothing
  // to do with that line.
  EXPECT_EQ("lang/english.txt:2: FATAL: rename() failed\n", r.err);
  EXPECT_TRUE(ws.exists(PACK));  // written before the header
  EXPECT_NE(std::string::npos, ws.read("tmp.xxx").find("\tSTR_B,\n"));
}

// Old outputs survive every way the run can fail, byte for byte.
TEST(MasterRun, OldOutputsSurviveFailures) {
  // The faults come at different stages: while lines are read, in the text of a case, and while
  // the pack is being encoded. In each row neither output may have been replaced yet.
  const struct {
    const char* what;
    const char* master;
    const char* err;
  } cases[] = {
      {"errors while reading", "STR_A:a\nSTR_A:b\n",
       "lang/english.txt:2: Error: String name 'STR_A' is used multiple times\n"},
      {"an error in a master case text", "##case nom\nSTR_A:a\nSTR_A.nom:{FOO}\n",
       "lang/english.txt:3: Error: Undefined command 'FOO'\n"},
      {"a fatal report while the pack is built", "STR_A:a\nSTR_B:{NUM}{P one}\n",
       "lang/english.txt:2: FATAL: STR_B: Invalid number of plural forms. Expecting 2, found 1.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write("lang/english.txt", c.master);
    ws.write(PACK, OLD_PACK);
    ws.write(HEADER, OLD_HEADER);
    ProcessResult r = ws.run();
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(OLD_PACK, ws.read(PACK));
    EXPECT_EQ(OLD_HEADER, ws.read(HEADER));
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
    EXPECT_FALSE(ws.exists("tmp.xxx"));
  }
}

TEST(MasterRun, WriteAndRenameFailuresAreFatalAndLoseNothing) {
  // The name makes the header (about 380 bytes) longer than the pack (159 bytes), so a limit
  // between the two lets the pack through and stops the header.
  const std::string master = "STR_" + std::string(200, 'A') + ":a\n";
  const struct {
    const char* what;
    void (*prepare)(const Workspace&);
    // The size in bytes at which writing a file fails; 0 sets no limit. The pack takes 159 bytes:
    // the 156-byte header, a length byte, "a" and the closing zero. So 100 stops the pack, and 250
    // lets it through but stops the header.
    long file_size_limit;
    const char* err;
    bool pack_replaced;
    // True only where the finished header could not be renamed; a header that was cut short must
    // be cleaned up.
    bool tmp_header_stays;
  } cases[] = {
      {"pack temporary on a full device", [](const Workspace&) {}, 100,
       "lang/english.txt:1: FATAL: can't write lang/english.lng\n", false, false},
      {"header temporary on a full device", [](const Workspace&) {}, 250,
       "lang/english.txt:1: FATAL: can't write tmp.xxx\n", true, false},
      {"header temporary cannot be created",
       [](const Workspace& ws) { fs::create_directories(ws.path() / "tmp.xxx/x"); }, 0,
       "lang/english.txt:1: FATAL: can't open tmp.xxx\n", true, false},
      {"the header's place is a directory",
       [](const Workspace& ws) {
         // The planted file has to go first, since a directory cannot be created over it. The
         // entry x keeps the new directory from being empty.
         fs::remove(ws.path() / HEADER);
         fs::create_directories(ws.path() / HEADER / "x");
       },
       0, "lang/english.txt:1: FATAL: rename() failed\n", true, true},
      {"the pack's place is a directory",
       [](const Workspace& ws) {
         // Here the pack's own rename fails, so the run ends before the header is begun and
         // tmp.xxx must not appear.
         fs::remove(ws.path() / PACK);
         fs::create_directories(ws.path() / PACK / "x");
       },
       0, "lang/english.txt:1: FATAL: rename() failed\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write("lang/english.txt", master);
    ws.write(PACK, OLD_PACK);
    ws.write(HEADER, OLD_HEADER);
    // Comes after the old outputs are written, because some rows replace one of them with a
    // directory.
    c.prepare(ws);
    ProcessResult r = ws.run({}, c.file_size_limit);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    // In the row where a directory takes the pack's place there are no bytes to compare, and
    // pack_replaced is not looked at.
    if (fs::is_regular_file(ws.path() / PACK)) {
      EXPECT_EQ(c.pack_replaced, ws.read(PACK) != OLD_PACK);
    }
    if (fs::is_regular_file(ws.path() / HEADER)) {
      EXPECT_EQ(OLD_HEADER, ws.read(HEADER));
    }
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
    // One row makes tmp.xxx a directory itself, so plain existence would count it as a header that
    // stayed.
    EXPECT_EQ(c.tmp_header_stays, fs::is_regular_file(ws.path() / "tmp.xxx"));
  }
}

// A directory that cannot be written: the pack cannot be begun, and the header cannot be put in
// place; the old header is not deleted first, so it survives.
TEST(MasterRun, ReadOnlyDirectoriesKeepTheOldOutputs) {
  const struct {
    const char* directory;
    const char* err;
    bool pack_replaced;  // the pack comes first, so a read-only table/ stops only the header
    bool header_temporary_stays;
  } cases[] = {
      {"lang", "lang/english.txt:1: FATAL: can't open lang/english.lng\n", false, false},
      {"table", "lang/english.txt:1: FATAL: rename() failed\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    Workspace ws;
    ws.write("lang/english.txt", "STR_A:a\n");
    ws.write(PACK, OLD_PACK);
    ws.write(HEADER, OLD_HEADER);
    // Set up after the old outputs, which need a writable directory. It lives until the end of
    // this round.
    testing_support::ReadOnlyDirectory read_only(ws.path() / c.directory);
    // GTEST_SKIP returns from the whole test, not just from this row.
    if (!read_only.active()) GTEST_SKIP() << "no way to make a directory read-only here";
    ProcessResult r = ws.run();
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.pack_replaced, ws.read(PACK) != OLD_PACK);
    EXPECT_EQ(OLD_HEADER, ws.read(HEADER));
    // tmp.xxx lies in the working directory, so a read-only table/ does not stop it from being
    // written, only from being moved into place.
    EXPECT_EQ(c.header_temporary_stays, ws.exists("tmp.xxx"));
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path() / "lang"));
  }
}

}  // namespace
}  // namespace lexicomp
