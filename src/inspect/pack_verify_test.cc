/*
 * Runs verify_bytes on packs compiled in memory and compares the complete message text, so a
 * missing, extra or reordered error fails a test. One sound pack is the base: it is checked as it
 * is, damaged by splicing, or set against other headers, masters and translation files. No pack or
 * source is read from disk.
 */
#include "inspect/pack_verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output/header_writer.h"
#include "output/pack_writer.h"

namespace lexicomp {
namespace {

// STR_A gets id 0 and the ##id line moves STR_C to 3, which leaves ids 1 and 2 without a string
// for the tests of empty records.
const std::string MASTER = "##case gen\nSTR_A:Hi\n##id 3\nSTR_C:Town {NUM}\nSTR_C.gen:Towns\n";
// STR_A is not translated, so the pack carries the master's "Hi" for it.
const std::string GERMAN = "##name Deutsch\nSTR_C:Stadt {NUM}\n";

// An empty `file` stands for a run without a file argument.
Options request_for(const std::string& file) {
  Options request;
  request.verify_pack = "lang/de.lng";
  request.translation_file = file;
  return request;
}

std::string verified(const Options& request, const std::string& pack, const PackSources* sources,
                     const std::string* header) {
  std::string messages;
  Diagnostics diag;
  diag.capture = &messages;
  // Gives the pack's own errors their "lang/de.lng:0:" prefix; messages from compiling the sources
  // name their own files.
  diag.current_file = request.verify_pack;
  verify_bytes(request, pack, sources, header, diag);
  return messages;
}

// Same format as the messages under test, so the expected texts need no fixed hash.
std::string hex_version(uint32_t version) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", version);
  return text;
}

// The pack with `size` bytes at `at` replaced by `bytes`.
std::string spliced(const std::string& pack, size_t at, size_t size, const std::string& bytes) {
  return pack.substr(0, at) + bytes + pack.substr(at + size);
}

TEST(VerifyBytes, EveryCheckAgainstTheHeaderTheMasterAndTheFile) {
  Options request = request_for("lang/de.txt");
  auto sources = compile_source_texts(request, &MASTER, &GERMAN);
  ASSERT_TRUE(sources->file_compiles);
  const std::string& pack = sources->file_pack;
  const Master& master = *sources->master();
  std::string version = hex_version(master.version_hash);
  std::string header = header_text(master.table, master.version_hash);
  // One more string is enough to change the version hash, which makes `other` a pack of a
  // different master with the same translation.
  std::string other_master = MASTER + "STR_D:d\n";
  auto other = compile_source_texts(request, &other_master, &GERMAN);
  std::string other_version = hex_version(other->master()->version_hash);
  std::string header_without = "enum {\n};\n";
  // The names still fit the master; just the version differs.
  std::string header_other = header_text(master.table, other->master()->version_hash);
  const std::string error = "lang/de.lng:0: Error: ";
  const std::string differs =
      error + "the pack is not what lang/de.txt compiles to now: the first difference is ";

  // Behind the header: 02 48 69 for STR_A, 00 and 00 for the empty ids 1 and 2, then STR_C's
  // 8 bytes 07 53 74 61 64 74 20 8e, then the closing 00.
  ASSERT_EQ(PACK_HEADER_SIZE + 14, pack.size());
  // Five bytes hold ids 0 to 2 (02 48 69, 00, 00), so this removes STR_C's length byte and its 7
  // bytes of text.
  std::string last_dropped = spliced(pack, PACK_HEADER_SIZE + 5, 8, "");
  // Without lowering the count from 4 to 3, the closing 00 would be read as the fourth record and
  // the layout itself would fail.
  last_dropped[88] = 3;  // group 0's size
  // The length byte 00 of id 1 becomes 01 41, a record with the text "A" where the master has no
  // string.
  std::string text_at_1 = spliced(pack, PACK_HEADER_SIZE + 3, 1, "\x01\x41");
  // The length 1 is right for the single byte 8D, so the layout holds and the fault shows when the
  // text is decoded. That byte is at 156 + 5 + 1 = 162, the 0xA2 of the message.
  std::string cut_code = spliced(pack, PACK_HEADER_SIZE + 5, 8, "\x01\x8d");

  // Expected messages stand in the order of the checks: pack, header, master, file. A changed pack
  // thus ends with the `differs` line too, except "LANG", where checking stops for want of a
  // header.
  const struct {
    const char* name;
    std::string pack;
    const std::string* header;
    std::string messages;
  } cases[] = {
      {"sound", pack, &header, ""},
      {"no header file", pack, nullptr, ""},
      {"another header", pack, &header_other,
       error + "the pack has version " + version +
           ", but table/strings.h has LANGUAGE_PACK_VERSION " + other_version + "\n"},
      {"a header without a version", pack, &header_without,
       error + "table/strings.h has no LANGUAGE_PACK_VERSION to compare the version with\n"},
      {"another master", other->file_pack, &header,
       error + "the pack has version " + other_version +
           ", but table/strings.h has LANGUAGE_PACK_VERSION " + version + "\n" + error +
           "the pack has version " + other_version + ", but lang/english.txt has version " +
           version + ": it was made from another master file\n" + differs +
           "in the header's version\n"},
      {"a master string without its record", last_dropped, &header,
       error +
           "group 0 has 3 records, but the master's strings in it need 4: the first without "
           "its record is id 0x0003 (STR_C)\n" +
           differs + "in the header's group sizes\n"},
      {"a text where the master has no string", text_at_1, &header,
       error + "id 0x0001 has a text, but the master has no string there\n" + differs +
           "at id 0x0001\n"},
      {"a code cut off", cut_code, &header,
       error +
           "id 0x0003: the plural choice at offset 0xA2 is cut off: its operands run past "
           "the end of its text\n" +
           differs + "at id 0x0003 (STR_C)\n"},
      {"not a pack", "LANG", &header,
       error + "not a language pack: 4 bytes, shorter than the 156-byte header\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sources stay those of the original master in each row, also where the pack comes from
    // `other`.
    EXPECT_EQ(c.messages, verified(request, c.pack, sources.get(), c.header));
  }
}

TEST(VerifyBytes, SourcesThatDoNotCompileCannotBeComparedWith) {
  Options request = request_for("lang/de.txt");
  auto good = compile_source_texts(request, &MASTER, &GERMAN);
  const std::string& pack = good->file_pack;

  // The unknown command is in the translation, so the master's checks still pass and the compile
  // error comes first, followed by the pack's own line.
  std::string broken = "STR_C:{NUM}{FOO}\n";
  auto file_broken = compile_source_texts(request, &MASTER, &broken);
  EXPECT_EQ(
      "lang/de.txt:1: Error: Undefined command 'FOO'\n"
      "lang/de.lng:0: Error: lang/de.txt does not compile, so the pack cannot be compared "
      "with it\n",
      verified(request, pack, file_broken.get(), nullptr));

  // With the master broken there is one closing error, about the master; the translation is not
  // compared after it.
  std::string master_broken = "STR_A:{FOO}\n";
  auto master_fails = compile_source_texts(request, &master_broken, &GERMAN);
  EXPECT_EQ(
      "lang/english.txt:1: Error: Undefined command 'FOO'\n"
      "lang/de.lng:0: Error: lang/english.txt does not compile, so the pack cannot be "
      "checked against it\n",
      verified(request, pack, master_fails.get(), nullptr));

  // Without a master file only the pack itself is checked, but a file argument cannot be
  // compiled without one.
  auto no_master = compile_source_texts(request_for(""), nullptr, nullptr);
  // The pack was made from MASTER, but with no master and no file argument there is nothing to
  // hold it against.
  EXPECT_EQ("", verified(request_for(""), pack, no_master.get(), nullptr));
  auto file_alone = compile_source_texts(request, nullptr, &GERMAN);
  EXPECT_EQ(
      "lang/english.txt:0: FATAL: Cannot open file\n"
      "lang/de.lng:0: Error: lang/english.txt does not compile, so the pack cannot be "
      "checked against it\n",
      verified(request, pack, file_alone.get(), nullptr));
}

}  // namespace
}  // namespace lexicomp
