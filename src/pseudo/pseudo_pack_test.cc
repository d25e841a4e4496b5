// The pseudo pack against the master pack it disguises, decoded record by record, on the
// example master and on generated ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/pack_reader.h"
#include "lint/lint.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "pseudo/pseudo_locale.h"
#include "source/language_reader.h"
#include "testing/process.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// Binary mode keeps each byte as stored, line ends included. A file that cannot be opened gives an
// empty string rather than an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a record says besides its plain text: every code with its operands, in order. The
// words of choices are text, so only their number counts.
std::string codes_of(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::TEXT:
        // This continues the loop, not just the switch, so plain text leaves not even a separator.
        // Padding and brackets therefore cannot make two records differ.
        continue;
      case PieceKind::PLURAL:
      case PieceKind::GENDER_LIST:
        // For a choice such as {P item items} the changed letters are left out, but its kind, its
        // first operand and the count of 2 words must match.
        out += "choice " + std::to_string(static_cast<int>(piece.kind)) + " " +
               std::to_string(piece.number[0]) + " " + std::to_string(piece.words.size());
        break;
      default:
        out += "code " + std::string(piece.bytes);
        break;
    }
    out += " | ";
  }
  return out;
}

// The mark for a case table is kept apart from its variants, so a table without variants still
// differs from no table. A variant 1 without codes, before a main text without codes, gives
// "cases:1[]".
std::string codes_of(const DecodedBody& body) {
  std::string out = body.has_case_table ? "cases:" : "";
  for (const CaseText& variant : body.cases) {
    out += std::to_string(variant.case_index) + "[" + codes_of(variant.pieces) + "]";
  }
  return out + codes_of(body.main);
}

// The parameter is unsigned so that bytes from 0x80 up compare as 128 and above, where a signed
// char would be negative. Zero is not counted as a code.
bool is_code_byte(unsigned char byte) {
  return (byte >= 0x01 && byte <= 0x1F) || (byte >= 0x80 && byte <= 0x9F);
}

// Everything the pseudo pack promises, for one master file.
void check_pseudo_pack(const std::string& master_text) {
  TestRun t;
  t.run.master_run = true;
  read_language_text(t.run, "lang/english.txt", master_text, true);
  compute_version(t.run);
  ASSERT_EQ(0, t.diag.error_count) << t.messages;
  const Master& master = finish_master(t.run);
  // The same UNTRANSLATED_NONE that pseudo_pack_bytes passes on, so that the packs can be compared
  // record by record.
  const std::string master_pack = language_pack_bytes(t.run, UNTRANSLATED_NONE);
  std::string dropped;
  Diagnostics quiet;
  // Messages from encoding the pseudo pack are captured here, apart from t.messages, which is
  // checked at the end.
  quiet.capture = &dropped;
  const std::string pseudo_pack = pseudo_pack_bytes(master, *t.run.options, quiet);

  PackLayout plain = read_pack_layout(master_pack, t.diag);
  PackLayout pseudo = read_pack_layout(pseudo_pack, t.diag);
  ASSERT_TRUE(plain.complete && pseudo.complete) << t.messages;
  EXPECT_EQ(plain.header.version, pseudo.header.version);
  // The loop indexes both lists with one i, so unequal lengths must end the check here.
  ASSERT_EQ(plain.records.size(), pseudo.records.size());
  for (size_t i = 0; i < plain.records.size(); ++i) {
    const PackRecord& a = plain.records[i];
    const PackRecord& b = pseudo.records[i];
    SCOPED_TRACE("id " + std::to_string(a.id));
    ASSERT_EQ(a.id, b.id);
    DecodedBody original = decode_body(a.body, a.id, a.offset, t.diag);
    DecodedBody disguised = decode_body(b.body, b.id, b.offset, t.diag);
    EXPECT_EQ(codes_of(original), codes_of(disguised));
    std::vector<const std::vector<Piece>*> texts = {&disguised.main};
    for (const CaseText& variant : disguised.cases) texts.push_back(&variant.pieces);
    for (const std::vector<Piece>* pieces : texts) {
      for (const Piece& piece : *pieces) {
        if (piece.kind != PieceKind::TEXT) continue;
        for (char c : piece.bytes) EXPECT_FALSE(is_code_byte(static_cast<unsigned char>(c)));
      }
    }
  }
  EXPECT_EQ("", t.messages);

  // Written back as a language file, the pseudo texts are longer and lint-clean Latin-1.
  Diagnostics lint;
  std::string found;
  lint.capture = &found;
  LintFileState state;
  // These texts come straight from pseudo_text, without the trimming that fits them into a record,
  // so their full padding is measured.
  for_each_string(master.table, [&](uint32_t, const StringEntry& entry) {
    std::vector<const char*> sources = {entry.master_text};
    for (const CaseVariant& variant : entry.master_cases) sources.push_back(variant.text);
    for (const char* source : sources) {
      std::string text = pseudo_text(source);
      std::string shown = entry.name;
      if (*source != '\0') {
        // At least 125% in whole numbers: a source of 10 bytes becomes 13, and 52 >= 50. This
        // holds for sources up to 3120 bytes, because padding stops at 3900 bytes and 3900 * 4 =
        // 3120 * 5.
        EXPECT_GE(text.size() * 4, std::string(source).size() * 5) << shown << ": " << text;
      }
      lint_text(lint, state, shown.c_str(), text.c_str());
    }
  });
  // Runs once, after the last text, on the state that all the lint_text calls shared.
  lint_file_end(lint, state);
  EXPECT_EQ("", found);
}

TEST(PseudoPack, ExampleMasterKeepsEveryCode) {
  check_pseudo_pack(read_file(std::string(LEXICOMP_EXAMPLES) + "/lang/english.txt"));
}

TEST(PseudoPack, GeneratedMastersKeepEveryCode) {
  const struct {
    int strings;
    int seed;
  } inputs[] = {{3000, 1}, {3000, 4}, {600, 9}};
  for (const auto& input : inputs) {
    SCOPED_TRACE("seed " + std::to_string(input.seed));
    // A new directory for each input keeps one generated master from mixing with the next.
    testing_support::TempDir dir;
    std::string command = "python3 " + std::string(LEXICOMP_EXAMPLES) +
                          "/../bench/generate.py --strings " + std::to_string(input.strings) +
                          " --seed " + std::to_string(input.seed) + " --out " +
                          dir.path().string() + " >/dev/null";
    // The generator needs python3 on the path. A failed run ends the test before its output is
    // read.
    ASSERT_EQ(0, std::system(command.c_str()));
    check_pseudo_pack(dir.read("lang/english.txt"));
  }
}

}  // namespace
}  // namespace lexicomp
