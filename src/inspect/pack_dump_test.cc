#include "inspect/pack_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lexicomp {
namespace {

const std::string MASTER =
    "##name English\n##plural 0\n##case nom gen\n##gender m f\n"
    "STR_A:Hi\n##id 3\nSTR_C:Town {NUM}\nSTR_C.nom:Town\nSTR_C.gen:Towns\n"
    "STR_TAB:a\tb\nSTR_G:{G=f}x\n";
const std::string GERMAN =
    "##name Deutsch\n##gender w m\n##case akk\n"
    "STR_C:Stadt {NUM}\nSTR_C.akk:Stadt {NUM}\nSTR_G:{G=m}y\n";

Options request_for(const std::string& file, UntranslatedMode mode = UNTRANSLATED_NONE) {
  Options request;
  request.dump_pack = "lang/x.lng";
  request.translation_file = file;
  request.untranslated_mode = mode;
  return request;
}

std::string version_line(const PackSources& sources) {
  char line[32];
  std::snprintf(line, sizeof line, "version: 0x%X\n", sources.master()->version_hash);
  return line;
}

struct Dumped {
  std::string text;
  std::string messages;
  // The lines behind the header fields and the blank line.
  std::string ids() const {
    size_t blank = text.find("\n\n");
    return blank == std::string::npos ? "" : text.substr(blank + 2);
  }
};

Dumped dump(const Options& request, const std::string& pack, const PackSources* sources) {
  Dumped out;
  Diagnostics diag;
  diag.capture = &out.messages;
  diag.current_file = request.dump_pack;
  out.text = dump_text(request, pack, sources, diag);
  return out;
}

// The dump of the pack that `master` compiles to, with the master file as its file argument.
Dumped master_pack_dump(const std::string& master) {
  Options request = request_for("lang/english.txt");
  auto sources = compile_source_texts(request, &master, nullptr);
  EXPECT_TRUE(sources->master_compiles);
  return dump(request, sources->master_pack, sources.get());
}

TEST(DumpText, MasterPackWithTheMasterFile) {
  Options request = request_for("lang/english.txt");
  auto sources = compile_source_texts(request, &MASTER, nullptr);
  ASSERT_TRUE(sources->master_compiles);
  Dumped d = dump(request, sources->master_pack, sources.get());
  EXPECT_EQ("", d.messages);
  // Empty slots are left out; variants follow in the order of their lines; the raw tab is
  // read as BIGFONT, which would not compile back, so its line is marked.
  EXPECT_EQ("ident: LANG\n" + version_line(*sources) +
                "name: English\nownname: \nisocode: \nplural: 0\ngroups: 0=6\n"
                "master: lang/english.txt\nfile: lang/english.txt\n\n"
                "0x0000 STR_A:Hi\n"
                "0x0003 STR_C:Town {NUM}\n"
                "0x0003 STR_C.nom:Town\n"
                "0x0003 STR_C.gen:Towns\n"
                "! 0x0004 STR_TAB:a{BIGFONT}b\n"
                "0x0005 STR_G:{G=f}x\n",
            d.text);

  // Without the file argument, genders have no names.
  auto master_only = compile_source_texts(request_for(""), &MASTER, nullptr);
  d = dump(request_for(""), sources->master_pack, master_only.get());
  EXPECT_EQ(
      "0x0000 STR_A:Hi\n"
      "0x0003 STR_C:Town {NUM}\n"
      "0x0003 STR_C.nom:Town\n"
      "0x0003 STR_C.gen:Towns\n"
      "! 0x0004 STR_TAB:a{BIGFONT}b\n"
      "! 0x0005 STR_G:{G=#1}x\n",
      d.ids());
  EXPECT_NE(std::string::npos, d.text.find("\nmaster: lang/english.txt\n\n"));
}

// A tab or CR in a pragma's value reaches the header field; shown raw it would break the dump's
// lines or hide in them, shown as nothing it would vanish.
TEST(DumpText, ControlBytesOfHeaderNamesAreShownAsCodes) {
  const std::string master =
      "##name Eng\tlish\x01\n##ownname \x1f"
      "Own\xe9\n##isocode en\rGB\nSTR_A:Hi\n";
  Dumped d = master_pack_dump(master);
  EXPECT_EQ("", d.messages);
  EXPECT_EQ(0u, d.text.find("ident: LANG\nversion: 0x"));
  EXPECT_EQ(
      "name: Eng{0x09}lish{0x01}\nownname: {0x1F}Own\xe9\nisocode: en{0x0D}GB\nplural: 0\n"
      "groups: 0=1\nmaster: lang/english.txt\nfile: lang/english.txt\n\n0x0000 STR_A:Hi\n",
      d.text.substr(d.text.find("\nname: ") + 1));
}

// A raw byte of 0x01-0x1F or 0x80-0x9F in a source text reaches the pack as the code it is
// read as; the bytes around both ranges are text or a glyph of the pack, and stay unmarked.
TEST(DumpText, RawCodeBytesAreMarkedAtBothEndsOfTheirRanges) {
  const std::string master =
      "STR_1:a\x01"
      "b\nSTR_2:\x1fx\nSTR_3:\x80x\nSTR_4:\x98x\n"
      "STR_5:\x7fx\nSTR_6:\xa0x\nSTR_7:{BLACK}x\n";
  Dumped d = master_pack_dump(master);
  EXPECT_EQ("", d.messages);
  EXPECT_EQ(
      "! 0x0000 STR_1:a{SETX 98}\n"
      "! 0x0001 STR_2:{BLACK}x\n"
      "! 0x0002 STR_3:{UPARROW}x\n"
      "! 0x0003 STR_4:{SHIP}x\n"
      "0x0004 STR_5:\x7fx\n"
      "0x0005 STR_6:{NBSP}x\n"
      "0x0006 STR_7:{BLACK}x\n",
      d.ids());
}

TEST(DumpText, TranslationPackWithItsFile) {
  Options request = request_for("lang/de.txt");
  auto sources = compile_source_texts(request, &MASTER, &GERMAN);
  ASSERT_TRUE(sources->file_compiles);
  Dumped d = dump(request, sources->file_pack, sources.get());
  EXPECT_EQ("", d.messages);
  // The file's own case comes after the master's; an untranslated string shows its master
  // text, and its raw tab is found there.
  EXPECT_NE(std::string::npos, d.text.find("\nname: Deutsch\n"));
  EXPECT_NE(std::string::npos, d.text.find("\nfile: lang/de.txt\n\n"));
  EXPECT_EQ(
      "0x0000 STR_A:Hi\n"
      "0x0003 STR_C:Stadt {NUM}\n"
      "0x0003 STR_C.akk:Stadt {NUM}\n"
      "! 0x0004 STR_TAB:a{BIGFONT}b\n"
      "0x0005 STR_G:{G=m}y\n",
      d.ids());

  // Under -t the mark stands in front of the case table, where no text can put it.
  std::string untranslated = "##gender m f\n";
  auto todo =
      compile_source_texts(request_for("lang/de.txt", UNTRANSLATED_TODO), &MASTER, &untranslated);
  auto plain = compile_source_texts(request, &MASTER, &untranslated);
  ASSERT_TRUE(todo->file_compiles);
  d = dump(request, todo->file_pack, plain.get());
  EXPECT_EQ(
      "0x0000 STR_A:<TODO> Hi\n"
      "! 0x0003 STR_C:<TODO> Town {NUM}\n"
      "0x0003 STR_C.nom:Town\n"
      "0x0003 STR_C.gen:Towns\n"
      "0x0004 STR_TAB:<TODO> a{BIGFONT}b\n"
      "0x0005 STR_G:<TODO> {G=f}x\n",
      d.ids());
}

TEST(DumpText, WithoutAMatchingMasterIdsStandAlone) {
  Options request = request_for("");
  auto sources = compile_source_texts(request, &MASTER, nullptr);
  std::string other_master = "STR_A:Hi\n";
  auto other = compile_source_texts(request, &other_master, nullptr);
  char mismatch[256];
  std::snprintf(mismatch, sizeof mismatch,
                "the pack has version 0x%X, but lang/english.txt has version 0x%X: ids are shown "
                "without names",
                sources->master()->version_hash, other->master()->version_hash);
  const struct {
    const PackSources* sources;
    std::string warning;
  } cases[] = {
      {nullptr, "there is no lang/english.txt: ids are shown without names"},
      {other.get(), mismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    Dumped d = dump(request, sources->master_pack, c.sources);
    EXPECT_EQ("lang/x.lng:0: Warning: " + c.warning + "\n", d.messages);
    EXPECT_NE(std::string::npos, d.text.find("\nmaster: none\n\n"));
    EXPECT_EQ(
        "0x0000:Hi\n"
        "0x0003:Town {NUM}\n"
        "! 0x0003.#1:Town\n"
        "! 0x0003.#2:Towns\n"
        "0x0004:a{BIGFONT}b\n"
        "! 0x0005:{G=#1}x\n",
        d.ids());
  }

  std::string broken_master = "STR_A:{FOO}\n";
  auto broken = compile_source_texts(request, &broken_master, nullptr);
  Dumped d = dump(request, sources->master_pack, broken.get());
  EXPECT_EQ(
      "lang/x.lng:0: Warning: lang/english.txt does not compile: ids are shown without "
      "names\n",
      d.messages);
}

TEST(DumpText, NotAPackPrintsNothing) {
  Dumped d = dump(request_for(""), "##name English\n", nullptr);
  EXPECT_EQ("", d.text);
  EXPECT_EQ(
      "lang/x.lng:0: Error: not a language pack: 15 bytes, shorter than the 156-byte "
      "header\n",
      d.messages);
}

}  // namespace
}  // namespace lexicomp
