// --dump and --verify through the built binary: what they print, their exit status, where
// they look, and that they write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;

// Every file of the working directory with its bytes, to show that nothing changed.
std::string tree(const Workspace& ws) {
  std::string out;
  for (const auto& entry : fs::recursive_directory_iterator(ws.path())) {
    // Workspace::read is given names relative to the working directory, so the absolute entry path
    // is cut down first.
    std::string name = fs::relative(entry.path(), ws.path()).string();
    // Directories are listed with a slash and no content, so a newly created empty directory
    // changes the result as well.
    out += name + (entry.is_regular_file() ? "=" + ws.read(name) : "/") + "\n";
  }
  return out;
}

// The example files, compiled.
void compile_examples(Workspace& ws) {
  for (const char* name : {"lang/english.txt", "lang/german.txt"}) {
    // Binary mode keeps the bytes as they are, line ends included.
    std::ifstream in(fs::path(LEXICOMP_EXAMPLES) / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ws.write(name, bytes.str());
  }
  // The master run comes first because it writes table/strings.h and the English pack. ASSERT_EQ
  // returns from the function it stands in, so this helper has to return void, and a failure here
  // does not end the calling test.
  ASSERT_EQ(0, ws.run().status);
  ASSERT_EQ(0, ws.run({"lang/german.txt"}).status);
}

TEST(InspectCli, DumpAndVerifyTheExamplesWritingNothing) {
  Workspace ws;
  compile_examples(ws);
  // Taken after compiling, so the packs and the header are part of what must not change.
  std::string before = tree(ws);

  ProcessResult dump = ws.run({"--dump=lang/german.lng", "lang/german.txt"});
  EXPECT_EQ(0, dump.status);
  EXPECT_EQ("", dump.err);
  // Position 0 means the dump starts with this text. The version's digits are left open.
  EXPECT_EQ(0u, dump.out.find("ident: LANG\nversion: 0x"));
  // Leading newlines tie a fragment to the start of a line. The group counts fit the ids: 0x0111
  // is 273, so ids 0 to 273 make 274 slots, and group 1 starts at 0x0800, so 0x0801 is its second
  // slot. The \xfc literal is split before "cktritt" because c is a hex digit and would be read as
  // part of the escape.
  for (const char* line :
       {"\nname: German\nownname: Deutsch\nisocode: de_DE\nplural: 0\ngroups: 0=274 1=2\n"
        "master: lang/english.txt\nfile: lang/german.txt\n\n0x0000 STR_NULL:\n",
        "\n0x0101 STR_CARGO_COAL.gen:Kohle\n",
        "\n0x0106 STR_COMPANY_BUYS:{WHITE}{COMPANY} kauft {STRING1.akk} f\xfcr {CURRENCY}\n",
        "\n0x0109 STR_CARGO_DELIVERED:{1:TOWN} erhielt {0:CARGO}\n",
        "\n0x0111 STR_PRESIDENT_RESIGNS:{STRING} gibt bekannt, dass {G 0 er sie es} "
        "zur\xfc"
        "cktritt\n",
        "\n0x0801 STR_TOOLTIP_BUILD_ROAD:{BLACK}Build road\n"}) {
    EXPECT_NE(std::string::npos, dump.out.find(line)) << line;
  }

  // The pack is checked with and without the source it was made from, and with its name joined by
  // "=" or given as the next argument.
  const std::vector<std::vector<std::string>> sound = {
      {"--verify=lang/german.lng", "lang/german.txt"},
      {"--verify=lang/german.lng", "-w", "lang/german.txt"},  // -w changes no byte
      {"--verify=lang/german.lng"},
      {"--verify=lang/english.lng", "lang/english.txt"},
      {"--verify", "lang/english.lng"},
  };
  for (const auto& args : sound) {
    SCOPED_TRACE(args.back());
    ProcessResult r = ws.run(args);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
  }

  // The same file with -t compiles to other bytes; the master file's pack is not German's.
  ProcessResult todo = ws.run({"-t", "--verify=lang/german.lng", "lang/german.txt"});
  EXPECT_EQ(1, todo.status);
  EXPECT_EQ(
      "lang/german.lng:0: Error: the pack is not what lang/german.txt compiles to now: "
      "the first difference is at id 0x0000 (STR_NULL)\n",
      todo.err);
  // The header is compared before the strings, so the language name is reported and no string id.
  ProcessResult other = ws.run({"--verify=lang/german.lng", "lang/english.txt"});
  EXPECT_EQ(1, other.status);
  EXPECT_EQ(
      "lang/german.lng:0: Error: the pack is not what lang/english.txt compiles to now: "
      "the first difference is in the header's name\n",
      other.err);
  EXPECT_EQ(before, tree(ws));
}

TEST(InspectCli, APackOfAnotherMasterVersion) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  ws.write("lang/de.txt", "STR_A:b\n");
  ASSERT_EQ(0, ws.run().status);
  ASSERT_EQ(0, ws.run({"lang/de.txt"}).status);
  // Kept now because the next master run replaces this header.
  std::string old_version = ws.read("table/strings.h");
  // One more string in the master is enough to change the version, which the ASSERT_NE below
  // confirms.
  ws.write("lang/english.txt", "STR_A:a\nSTR_B:{NUM}\n");
  ASSERT_EQ(0, ws.run().status);  // a new header and master pack, the old German one

  auto version = [](const std::string& header) {
    // The searched text is 24 characters long, so at points to the first character of the value.
    // For "LANGUAGE_PACK_VERSION = 0xA09EEF09," the cut at the comma leaves "0xA09EEF09".
    size_t at = header.find("LANGUAGE_PACK_VERSION = ") + 24;
    return header.substr(at, header.find(',', at) - at);
  };
  std::string was = version(old_version);
  std::string is = version(ws.read("table/strings.h"));
  // With equal versions the expected messages below could not appear, so the test stops here
  // instead of failing in several places.
  ASSERT_NE(was, is);
  ProcessResult r = ws.run({"--verify=lang/de.lng", "lang/de.txt"});
  EXPECT_EQ(1, r.status);
  // Three comparisons report separately and in this order: the pack against the header file,
  // against the master as it compiles now, and against the recompiled translation. The first
  // mismatch does not hide the others.
  EXPECT_EQ("lang/de.lng:0: Error: the pack has version " + was +
                ", but table/strings.h has LANGUAGE_PACK_VERSION " + is +
                "\n"
                "lang/de.lng:0: Error: the pack has version " +
                was + ", but lang/english.txt has version " + is +
                ": it was made from another master file\n"
                "lang/de.lng:0: Error: the pack is not what lang/de.txt compiles to now: the "
                "first difference is in the header's version\n",
            r.err);

  ProcessResult dump = ws.run({"--dump=lang/de.lng"});
  // A dump only warns about the foreign version and still succeeds, whereas --verify fails on it.
  EXPECT_EQ(0, dump.status);
  EXPECT_EQ("lang/de.lng:0: Warning: the pack has version " + was +
                ", but lang/english.txt has version " + is + ": ids are shown without names\n",
            dump.err);
  // Ids may mean other strings in the current master, so the line reads "0x0000:b" without a name
  // and the master is given as none.
  EXPECT_NE(std::string::npos, dump.out.find("\nmaster: none\n\n0x0000:b\n"));
}

TEST(InspectCli, TheHeaderIsLookedForUnderTheOutputDirectory) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  ASSERT_EQ(0, ws.run({"--output-dir=out"}).status);
  EXPECT_EQ(0, ws.run({"--verify=out/lang/english.lng", "--output-dir=out"}).status);
  // A header with a version the pack does not have, placed only under out/. The mismatch can
  // therefore come from nowhere but the output directory.
  ws.write("out/table/strings.h", "enum {\n\tLANGUAGE_PACK_VERSION = 0x1,\n};\n");
  ProcessResult r = ws.run({"--verify=out/lang/english.lng", "--output-dir=out"});
  EXPECT_EQ(1, r.status);
  // Only the text around the pack's own version is matched, so the test does not depend on that
  // number.
  EXPECT_NE(std::string::npos,
            r.err.find("out/lang/english.lng:0: Error: the pack has version 0x"));
  EXPECT_NE(std::string::npos, r.err.find(", but out/table/strings.h has LANGUAGE_PACK_VERSION "
                                          "0x1\n"));
  // Without it, table/strings.h of the working directory, which is not there.
  EXPECT_EQ(0, ws.run({"--verify=out/lang/english.lng"}).status);
}

TEST(InspectCli, FaultsAreDiagnosticsInTheChosenForm) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  // The right first four bytes are not enough: the size is checked against the 156-byte header,
  // and the message gives 4 bytes.
  ws.write("short.lng", "LANG");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--verify=missing.lng"}, "missing.lng:0: Error: cannot be read\n"},
      {{"--dump=missing.lng", "--diagnostics=json", "--path-prefix=game/"},
       "{\"file\": \"game/missing.lng\", \"line\": 0, \"level\": \"error\", \"message\": "
       "\"cannot be read\"}\n"},
      {{"--verify=short.lng", "--diagnostics=github"},
       "::error file=short.lng::not a language pack: 4 bytes, shorter than the 156-byte "
       "header\n"},
      {{"--dump=lang/english.txt"},
       "lang/english.txt:0: Error: not a language pack: 8 bytes, shorter than the 156-byte "
       "header\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    ProcessResult r = ws.run(c.args);
    EXPECT_EQ(1, r.status);
    // Stdout stays empty in the json and github forms too, and a dump that fails prints no partial
    // listing.
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

// CI runs --verify in a subdirectory too: every line it prints, the pack's own and those of
// the master or file argument it compiles, must name its file under the prefix.
TEST(InspectCli, VerifyPutsThePathPrefixBeforeEveryFile) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\n");
  ws.write("lang/de.txt", "STR_A:b\n");
  ws.write("lang/bad.txt", "STR_A:{FOO}\n");
  ASSERT_EQ(0, ws.run().status);
  ASSERT_EQ(0, ws.run({"lang/de.txt"}).status);
  const std::string file_fails =
      "lang/bad.txt does not compile, so the pack cannot be compared with it";
  const std::string master_fails =
      "lang/english.txt does not compile, so the pack cannot be checked against it";
  const struct {
    bool broken_master;
    const char* form;
    // A std::string and not a literal pointer, because the rows join text with the shared messages
    // above.
    std::string err;
  } cases[] = {
      {false, "json",
       "{\"file\": \"game/lang/bad.txt\", \"line\": 1, \"level\": \"error\", \"message\": "
       "\"Undefined command 'FOO'\"}\n"
       "{\"file\": \"game/lang/de.lng\", \"line\": 0, \"level\": \"error\", \"message\": \"" +
           file_fails + "\"}\n"},
      {false, "github",
       "::error file=game/lang/bad.txt,line=1::Undefined command 'FOO'\n"
       "::error file=game/lang/de.lng::" +
           file_fails + "\n"},
      {true, "json",
       "{\"file\": \"game/lang/english.txt\", \"line\": 1, \"level\": \"error\", \"message\": "
       "\"Undefined command 'FOO'\"}\n"
       "{\"file\": \"game/lang/de.lng\", \"line\": 0, \"level\": \"error\", \"message\": \"" +
           master_fails + "\"}\n"},
      {true, "github",
       "::error file=game/lang/english.txt,line=1::Undefined command 'FOO'\n"
       "::error file=game/lang/de.lng::" +
           master_fails + "\n"},
  };
  // The rows share one workspace and the master is not restored after it is broken, so rows with
  // broken_master set have to come last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    if (c.broken_master) ws.write("lang/english.txt", "STR_A:{FOO}\n");
    // The source named here is bad in all rows. With a broken master only the master's error and
    // the pack's are expected, so the translation's own error must not appear then.
    ProcessResult r = ws.run({"--verify=lang/de.lng", std::string("--diagnostics=") + c.form,
                              "--path-prefix=game/", "lang/bad.txt"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

}  // namespace
}  // namespace lexicomp
