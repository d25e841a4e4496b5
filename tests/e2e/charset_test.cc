// The game's character set at lexicomp's edges: --to-latin1 taking a UTF-8 file in, the
// machine-read diagnostics and --lint giving texts out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testing/hex.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::Workspace;

// A named empty list, because EXPECT_EQ cannot deduce a type from bare braces.
const std::vector<std::string> NO_FILES;

// The line feeds are dropped, and a last line without one still counts: "a\nb" gives two lines, an
// empty text none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A parser that is not lexicomp's own takes every line; it refuses a string that is not UTF-8
// when it writes one back.
std::vector<nlohmann::json> json_lines(const std::string& err) {
  std::vector<nlohmann::json> out;
  for (const std::string& line : lines_of(err)) {
    nlohmann::json object = nlohmann::json::parse(line);
    object.dump();
    out.push_back(object);
  }
  return out;
}

// Lets the JSON library judge: dump() throws type_error when a string holds a byte that is not
// valid UTF-8.
bool valid_utf8(const std::string& text) {
  try {
    nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// Tells a file left alone from one replaced by a rename, which has another inode even when the
// bytes are equal. Links are followed, and 0 means that stat failed.
ino_t inode_of(const fs::path& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

// Pins the whole mapping, and that bytes outside it stay put. Letters go to their Latin-1 byte:
// \xc3\xb6 is U+00F6 and becomes \xf6. The euro sign takes \xa4, and typographic signs become
// ASCII: six kinds of dash and the minus sign make the seven hyphens between a and z. The
// byte-order mark is dropped, while mixed line ends, tabs and a missing last line feed survive.
TEST(ToLatin1, RewritesEachCharacterToItsByteOrStandIn) {
  // Some literals are split after an escape because \x takes in as many hex digits as follow:
  // "\x9f" joined to "e" would be read as one number that is too large.
  const struct {
    const char* what;
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"own characters and the euro sign",
       "STR_A:Gr\xc3\xb6\xc3\x9f"
       "e \xc2\xa3 \xc2\xa9 \xe2\x82\xac\n",
       "STR_A:Gr\xf6\xdf"
       "e \xa3 \xa9 \xa4\n"},
      {"single quotes", "STR_A:\xe2\x80\x98It\xe2\x80\x99s\xe2\x80\x9a\xe2\x80\x9b\n",
       "STR_A:'It's''\n"},
      {"double quotes", "STR_A:\xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\x9eq\xe2\x80\x9f\n",
       "STR_A:\"q\" \"q\"\n"},
      {"dashes",
       "STR_A:a\xe2\x80\x90\xe2\x80\x91\xe2\x80\x92\xe2\x80\x93\xe2\x80\x94\xe2\x80\x95\xe2\x88"
       "\x92z\n",
       "STR_A:a-------z\n"},
      {"ellipsis", "STR_A:Wait\xe2\x80\xa6\n", "STR_A:Wait...\n"},
      {"no-break spaces", "STR_A:10\xe2\x80\xaf%\xe2\x80\x87|\xc2\xa0\n",
       "STR_A:10\xa0%\xa0|\xa0\n"},
      {"a byte-order mark, and the rest kept byte for byte",
       "\xef\xbb\xbf##name Deutsch\r\n# K\xc3\xbc"
       "che\n\nSTR_A:\t{BLUE}x\nSTR_B:no line end",
       "##name Deutsch\r\n# K\xfc"
       "che\n\nSTR_A:\t{BLUE}x\nSTR_B:no line end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.write("lang/german.txt", c.utf8);
    ProcessResult r = ws.run({"--to-latin1", "lang/german.txt"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("", r.out);
    // Compared as hex so that a failure shows the bytes themselves, which a terminal may not
    // display.
    EXPECT_EQ(hex(c.latin1), hex(ws.read("lang/german.txt")));
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path()));
  }
}

// The conversion goes through the whole file before it gives up, so one run names each character
// to be mended, in line and column order, and then the total. One such character is enough to keep
// the file from being written.
TEST(ToLatin1, CharactersWithoutAPlaceAreErrorsAndNothingIsWritten) {
  Workspace ws;
  // The first line could be converted by itself, so an unchanged file shows that no partial result
  // is written. U+00A4 is refused although Latin-1 has it, since the euro sign holds its byte
  // here.
  const std::string utf8 =
      "STR_A:It\xe2\x80\x99s fine\n"
      "STR_B:\xe2\x9c\x93 done, \xc2\xa4 5\n"
      "STR_C:\xd0\x96 \xe2\x80\xae\xf0\x9f\x98\x80\n";
  ws.write("lang/german.txt", utf8);
  // Columns count characters, not bytes: the check mark in column 7 takes three bytes, yet the
  // sign eight characters on is in column 15, not 17. U+202E is given by number alone, as printing
  // it would upset the order of the text around it.
  const std::string said =
      "lang/german.txt:2: Error: column 7: '\xe2\x9c\x93' (U+2713) is not in the game's character "
      "set and has no stand-in\n"
      "lang/german.txt:2: Error: column 15: '\xc2\xa4' (U+00A4) is not in the game's character "
      "set and has no stand-in\n"
      "lang/german.txt:3: Error: column 7: '\xd0\x96' (U+0416) is not in the game's character set "
      "and has no stand-in\n"
      "lang/german.txt:3: Error: column 9: the invisible character U+202E is not in the game's "
      "character set and has no stand-in\n"
      "lang/german.txt:3: Error: column 10: '\xf0\x9f\x98\x80' (U+1F600) is not in the game's "
      "character set and has no stand-in\n"
      "lang/german.txt:0: Error: not converted: 5 characters have no place in the game's "
      "character set; nothing was written\n";
  // Both rounds use the same file, which works because neither may change it. The messages and the
  // status have to be the same with --check as without.
  for (bool check : {false, true}) {
    SCOPED_TRACE(check);
    std::vector<std::string> args = {"--to-latin1", "lang/german.txt"};
    if (check) args.push_back("--check");
    ProcessResult r = ws.run(args);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(said, r.err);
    EXPECT_EQ(utf8, ws.read("lang/german.txt"));
    EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path()));
  }

  // The machine-read form takes the file's characters as they are.
  ProcessResult r = ws.run({"--to-latin1", "--diagnostics=json", "lang/german.txt"});
  std::vector<nlohmann::json> objects = json_lines(r.err);
  // Five characters and the closing summary, each an object of its own.
  ASSERT_EQ(6u, objects.size()) << r.err;
  EXPECT_EQ(
      "column 7: '\xe2\x9c\x93' (U+2713) is not in the game's character set and has no stand-in",
      objects[0]["message"]);
}

// Covers two reasons to leave a file alone: it is in an 8-bit set already, which earns a warning,
// or it is plain ASCII, which passes silently. In both cases the inode must stay the same, so
// writing equal bytes to a new file would fail too.
TEST(ToLatin1, FilesWithNothingToConvertAreLeftAlone) {
  Workspace ws;
  // Already 8-bit: a Latin-1 byte that starts no UTF-8 sequence, after UTF-8 that it cannot be.
  const std::string latin1 = "STR_A:\xe2\x80\x99ok\nSTR_B:caf\xe9\n";
  ws.write("lang/german.txt", latin1);
  // Taken before the runs, to be compared after each of them.
  const ino_t before = inode_of(ws.path() / "lang/german.txt");
  for (bool check : {false, true}) {
    SCOPED_TRACE(check);
    std::vector<std::string> args = {"--to-latin1", "lang/german.txt"};
    if (check) args.push_back("--check");
    ProcessResult r = ws.run(args);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(
        "lang/german.txt:2: Warning: column 10: byte 0xE9 is not part of a UTF-8 sequence: the "
        "file "
        "is in an 8-bit character set already, so nothing was converted\n",
        r.err);
    EXPECT_EQ(latin1, ws.read("lang/german.txt"));
    EXPECT_EQ(before, inode_of(ws.path() / "lang/german.txt"));
  }
  // The finding is a warning, so it takes --fail-on=warning to make the status 1.
  EXPECT_EQ(1, ws.run({"--to-latin1", "--fail-on=warning", "lang/german.txt"}).status);

  // ASCII reads the same in both sets: the file is not even rewritten.
  ws.write("lang/french.txt", "STR_A:ok\t{BLUE}\r\n");
  const ino_t ascii = inode_of(ws.path() / "lang/french.txt");
  ProcessResult r = ws.run({"--to-latin1", "lang/french.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(ascii, inode_of(ws.path() / "lang/french.txt"));
  EXPECT_EQ("STR_A:ok\t{BLUE}\r\n", ws.read("lang/french.txt"));
}

// Takes one file through three steps whose order matters: a check that must leave it in UTF-8, the
// conversion, and a compile of the result.
TEST(ToLatin1, CheckWritesNothingAndAConvertedFileStaysAsItWas) {
  Workspace ws;
  ws.write("lang/german.txt", "STR_A:\xe2\x80\x9eGr\xc3\xbc\xc3\x9f Gott\xe2\x80\x9c\n");
  ProcessResult r = ws.run({"--check", "--to-latin1", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  // Status 0 above says that the conversion would succeed, and the bytes show that it has not
  // happened yet.
  EXPECT_EQ("STR_A:\xe2\x80\x9eGr\xc3\xbc\xc3\x9f Gott\xe2\x80\x9c\n", ws.read("lang/german.txt"));

  r = ws.run({"--to-latin1", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("STR_A:\"Gr\xfc\xdf Gott\"\n", ws.read("lang/german.txt"));
  // The result compiles as the Latin-1 it is.
  ws.write("lang/english.txt", "STR_A:Hello\n");
  // The master was written just before this, as the conversion needs none but a compile does.
  // Silence from --lint shows that it no longer takes the file for UTF-8.
  r = ws.run({"--lint", "--check", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
}

TEST(ToLatin1, AWriteErrorIsFatalAndLeavesTheOldFile) {
  Workspace ws;
  // The temporary file beside it gets a longer name than a directory entry may have, which
  // stops root too.
  const std::string name = "lang/" + std::string(246, 'd') + ".txt";
  const std::string utf8 = "STR_A:It\xe2\x80\x99s\n";
  ws.write(name, utf8);
  ProcessResult r = ws.run({"--to-latin1", name});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(name + ":0: FATAL: can't open " + name + "\n", r.err);
  EXPECT_EQ(utf8, ws.read(name));
  EXPECT_EQ(NO_FILES, testing_support::temporary_files(ws.path()));

  // An input that cannot be read is also fatal, but with a different message from the failed write
  // above.
  r = ws.run({"--to-latin1", "lang/none.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("lang/none.txt:0: FATAL: Cannot open file\n", r.err);
}

// Renaming a new file over the link's own path would turn the link into a plain file and leave the
// translation it points at unconverted. The test therefore checks the link, the bytes of its
// target and the target's mode.
TEST(ToLatin1, ALinkIsFollowedAndPermissionsKept) {
  Workspace ws;
  ws.write("translations/german.txt", "STR_A:\xe2\x80\xa6\n");
  // A mode that a new file does not get under the usual umask (0644) or from mkstemp (0600), so
  // finding it afterwards means it was carried over.
  fs::permissions(ws.path() / "translations/german.txt", fs::perms(0640));
  // The relative target is resolved from lang/, not from the workspace's root. create_symlink
  // makes no directories, so lang/ has to exist already.
  fs::create_symlink("../translations/german.txt", ws.path() / "lang/german.txt");
  ProcessResult r = ws.run({"--to-latin1", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(fs::is_symlink(ws.path() / "lang/german.txt"));
  EXPECT_EQ("STR_A:...\n", ws.read("translations/german.txt"));
  EXPECT_EQ(fs::perms(0640),
            fs::status(ws.path() / "translations/german.txt").permissions() & fs::perms::mask);
}

// Combinations that make no sense are refused before the file is touched. More than one complaint
// can come from a single call, as the case with --all shows, and their order is part of what is
// compared.
TEST(ToLatin1, ArgumentErrors) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--to-latin1"}, "--to-latin1 needs a file argument\n"},
      {{"--to-latin1", "-t", "lang/german.txt"}, "--to-latin1 cannot be used with -t or -w\n"},
      {{"--to-latin1", "--all"},
       "--to-latin1 needs a file argument\n--all cannot be used with --to-latin1\n"},
      {{"--to-latin1", "--lint", "lang/german.txt"}, "--lint cannot be used with --to-latin1\n"},
      {{"--to-latin1", "--dump=x.lng", "lang/german.txt"},
       "--to-latin1 cannot be used with --dump\n"},
      {{"--to-latin1=yes", "lang/german.txt"}, "--to-latin1 takes no value\n"},
  };
  Workspace ws;
  // The ellipsis could be converted, so a case that went ahead in spite of its error would show in
  // the bytes read back after it.
  ws.write("lang/german.txt", "STR_A:\xe2\x80\xa6\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    ProcessResult r = ws.run(c.args);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("STR_A:\xe2\x80\xa6\n", ws.read("lang/german.txt"));
  }
}

// A translation whose texts hold Latin-1 letters, the euro sign and a code byte.
void write_languages(const Workspace& ws) {
  // The string called int draws a message of its own from the master under --lint, which the test
  // of --all relies on.
  ws.write("lang/english.txt", "STR_A:a\nint:b\nSTR_C:c\n");
  // The two names after STR_A are not in the master, so each gives one warning, and the master's
  // int and STR_C are left untranslated. The literal is split because the B and E of BER are hex
  // digits.
  ws.write("lang/german.txt",
           "STR_A:A\nSTR_\xdc"
           "BER:x\nSTR_\x01\xa4:y\n");
  ws.write("lang/french.txt", "STR_A:A\n");
}

// The file's bytes are read in the game's set and written as UTF-8: \xdc becomes \xc3\x9c, and
// \xa4 becomes the euro sign, \xe2\x82\xac, rather than U+00A4. The control byte 1 comes out as
// the four visible characters \x01.
TEST(MachineDiagnostics, JsonCarriesTheGameCharactersAsUnicode) {
  Workspace ws;
  write_languages(ws);
  ProcessResult r = ws.run({"--diagnostics=json", "--check", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  std::vector<nlohmann::json> objects = json_lines(r.err);
  ASSERT_EQ(2u, objects.size()) << r.err;
  EXPECT_EQ(
      "String name 'STR_\xc3\x9c"
      "BER' does not exist in master file",
      objects[0]["message"]);
  EXPECT_EQ("String name 'STR_\\x01\xe2\x82\xac' does not exist in master file",
            objects[1]["message"]);
  // Without --all there is one language, and no field for it.
  EXPECT_FALSE(objects[0].contains("language"));
}

TEST(MachineDiagnostics, GithubAnnotationsAreUtf8) {
  Workspace ws;
  write_languages(ws);
  // Already there during the first run, which names german.txt alone and so must not mention it.
  ws.write("lang/b\xe9.txt", "STR_\xe9:x\n");
  ProcessResult r = ws.run({"--diagnostics=github", "--check", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  // Compares what comes before the first ::notice. Were there none, find would give npos and
  // substr the whole output.
  EXPECT_EQ(
      "::warning file=lang/german.txt,line=2::String name 'STR_\xc3\x9c"
      "BER' does not exist in master file\n"
      "::warning file=lang/german.txt,line=3::String name 'STR_\\x01\xe2\x82\xac' does not exist "
      "in master file\n",
      r.err.substr(0, r.err.find("::notice")));
  // Unlike the comparison above, this takes in the notice lines as well.
  for (const std::string& line : lines_of(r.err)) EXPECT_TRUE(valid_utf8(line)) << hex(line);

  // A file name that is not UTF-8 is read as the game's set, like its texts.
  r = ws.run({"--diagnostics=github", "--check", "lang/b\xe9.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "::warning file=lang/b\xc3\xa9.txt,line=1::String name 'STR_\xc3\xa9' does not exist "
      "in master file\n",
      r.err.substr(0, r.err.find("::notice")));
  for (const std::string& line : lines_of(r.err)) EXPECT_TRUE(valid_utf8(line)) << hex(line);
}

// An untranslated string is reported at its line in the master, so the same file and line come up
// once for each translation that lacks it. The language field, or the title in the github form,
// tells these apart.
TEST(MachineDiagnostics, UnderAllEachNamesItsLanguage) {
  Workspace ws;
  write_languages(ws);
  // Not compiled because of its upper-case ending, but still warned about, with its own path as
  // the language.
  ws.write("lang/X.TXT", "STR_A:x\n");
  ProcessResult r = ws.run({"--all", "--check", "--lint", "-w", "--diagnostics=json"});
  EXPECT_EQ(0, r.status);
  std::vector<nlohmann::json> objects = json_lines(r.err);
  std::string seen;
  for (const nlohmann::json& o : objects) {
    ASSERT_TRUE(o.contains("language")) << o.dump();
    // One line for each message, as "file:line language", so that a single comparison checks
    // places, languages and order together.
    seen += o["file"].get<std::string>() + ":" + std::to_string(o["line"].get<int>()) + " " +
            o["language"].get<std::string>() + "\n";
  }
  // The master's own message once, then the same untranslated warnings in each translation's
  // block, told apart by their language.
  EXPECT_EQ(
      "lang/X.TXT:0 lang/X.TXT\n"
      "lang/english.txt:2 lang/english.txt\n"
      "lang/english.txt:2 lang/french.txt\n"
      "lang/english.txt:3 lang/french.txt\n"
      "lang/german.txt:2 lang/german.txt\n"
      "lang/german.txt:3 lang/german.txt\n"
      "lang/german.txt:3 lang/german.txt\n"  // --lint's "did you mean STR_C?"
      "lang/english.txt:2 lang/german.txt\n"
      "lang/english.txt:3 lang/german.txt\n",
      seen);

  // The prefix holds a comma and a colon, which delimit the properties of a GitHub annotation, so
  // they must come out as %2C and %3A in both file and title. The slash stays as it is. Without
  // --lint, the master's own message about int is gone.
  r = ws.run({"--all", "--check", "-w", "--diagnostics=github", "--path-prefix=game,1:/"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "::warning file=game%2C1%3A/lang/X.TXT,title=game%2C1%3A/lang/X.TXT::not compiled: --all "
      "compiles the files lang/*.txt\n"
      "::warning file=game%2C1%3A/lang/english.txt,line=2,title=game%2C1%3A/lang/french.txt::'int' "
      "is untranslated\n"
      "::warning file=game%2C1%3A/lang/english.txt,line=3,title=game%2C1%3A/lang/french.txt::'STR_"
      "C' is untranslated\n"
      "::warning file=game%2C1%3A/lang/german.txt,line=2,title=game%2C1%3A/lang/german.txt::String "
      "name 'STR_\xc3\x9c"
      "BER' does not exist in master file\n"
      "::warning file=game%2C1%3A/lang/german.txt,line=3,title=game%2C1%3A/lang/german.txt::String "
      "name 'STR_\\x01\xe2\x82\xac' does not exist in master file\n"
      "::warning file=game%2C1%3A/lang/english.txt,line=2,title=game%2C1%3A/lang/german.txt::'int' "
      "is untranslated\n"
      "::warning file=game%2C1%3A/lang/english.txt,line=3,title=game%2C1%3A/lang/german.txt::'STR_"
      "C' is untranslated\n",
      r.err.substr(0, r.err.find("::notice")));

  // The text form stays as the separate runs give it.
  r = ws.run({"--all", "--check", "-w"});
  // Here the names keep their raw bytes and no language is given: the two equal pairs of
  // untranslated warnings are told apart by their place in the output, french before german.
  EXPECT_EQ(
      "lang/X.TXT:0: Warning: not compiled: --all compiles the files lang/*.txt\n"
      "lang/english.txt:2: Warning: 'int' is untranslated\n"
      "lang/english.txt:3: Warning: 'STR_C' is untranslated\n"
      "lang/german.txt:2: Warning: String name 'STR_\xdc"
      "BER' does not exist in master file\n"
      "lang/german.txt:3: Warning: String name 'STR_\x01\xa4' does not exist in master file\n"
      "lang/english.txt:2: Warning: 'int' is untranslated\n"
      "lang/english.txt:3: Warning: 'STR_C' is untranslated\n",
      r.err);
}

// Checks that --lint and --to-latin1 agree on which characters lack a place and on their columns.
// Letters such as \xc3\xbc, which the game's set has, get no warning of their own and count just
// towards the one about the whole file.
TEST(Lint, NamesEachCharacterAUtf8FileLacksAndPointsAtToLatin1) {
  Workspace ws;
  ws.write("lang/english.txt", "STR_A:a\nSTR_B:b\n");
  // A first line behind a byte-order mark is the base's to misread; columns count behind it.
  ws.write("lang/german.txt",
           "\xef\xbb\xbf# \xe2\x80\x94 K\xc3\xbc"
           "che: \xe2\x80\xa6\n"
           "STR_A:It\xe2\x80\x99s \xe2\x9c\x93\n"
           "STR_B:Gr\xc3\xb6\xc3\x9f"
           "e\n");
  ProcessResult r = ws.run({"--lint", "--check", "lang/german.txt"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "lang/german.txt:1: Warning: file starts with a UTF-8 byte-order mark, which becomes part "
      "of its first line; remove it\n"
      "lang/german.txt:1: Warning: column 3: '\xe2\x80\x94' (U+2014) is not in the game's "
      "character set; lexicomp --to-latin1 writes - for it\n"
      "lang/german.txt:1: Warning: column 12: '\xe2\x80\xa6' (U+2026) is not in the game's "
      "character set; lexicomp --to-latin1 writes ... for it\n"
      "lang/german.txt:2: Warning: column 9: '\xe2\x80\x99' (U+2019) is not in the game's "
      "character set; lexicomp --to-latin1 writes ' for it\n"
      "lang/german.txt:2: Warning: column 12: '\xe2\x9c\x93' (U+2713) is not in the game's "
      "character set and has no stand-in, so lexicomp --to-latin1 cannot convert the file\n"
      "lang/german.txt:1: Warning: String name '\xef\xbb\xbf# \xe2\x80\x94 K\xc3\xbc"
      "che' does not exist in master file\n"
      "lang/german.txt:1: Warning: file is UTF-8: 3 texts hold multi-byte sequences, which the "
      "game shows as two or more Latin-1 characters each; convert it with lexicomp --to-latin1 "
      "lang/german.txt\n",
      r.err);
  // The base run says nothing of it.
  r = ws.run({"--check", "lang/german.txt"});
  // Without --lint, the unknown name is the one trace of the mark, and nothing says why the name
  // is odd.
  EXPECT_EQ(
      "lang/german.txt:1: Warning: String name '\xef\xbb\xbf# \xe2\x80\x94 K\xc3\xbc"
      "che' does not exist in master file\n",
      r.err);

  // In json, the characters arrive as themselves, not as the game would show their bytes.
  r = ws.run({"--lint", "--check", "--diagnostics=json", "lang/german.txt"});
  std::vector<nlohmann::json> objects = json_lines(r.err);
  // The same seven warnings as in the text form: the mark, four characters, the unknown name and
  // the file as a whole. Index 4 is thus the check mark, the last of the four characters.
  ASSERT_EQ(7u, objects.size()) << r.err;
  EXPECT_EQ(
      "column 12: '\xe2\x9c\x93' (U+2713) is not in the game's character set and has no "
      "stand-in, so lexicomp --to-latin1 cannot convert the file",
      objects[4]["message"]);

  // What --lint names is what --to-latin1 stops at.
  r = ws.run({"--to-latin1", "lang/german.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "lang/german.txt:2: Error: column 12: '\xe2\x9c\x93' (U+2713) is not in the game's "
      "character set and has no stand-in\n"
      "lang/german.txt:0: Error: not converted: 1 character has no place in the game's character "
      "set; nothing was written\n",
      r.err);
}

}  // namespace
}  // namespace lexicomp
