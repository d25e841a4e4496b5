#include "inspect/pack_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "inspect/pack_text.h"
#include "markup/signature.h"
#include "output/encoder.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"
#include "testing/hex.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

// "0f 48 69" as bytes.
std::string unhex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return out;
}

// A decoded text shown without any names: consumers by their code, offsets as numbers.
std::string shown(const std::vector<Piece>& pieces, bool* exact = nullptr) {
  ShownText text = show_text(pieces, TextNames{});
  if (exact != nullptr) *exact = text.exact;
  return text.text;
}

TEST(DecodeText, EveryCodeAndItsOperands) {
  const struct {
    const char* bytes;
    const char* text;
    bool exact;
  } cases[] = {
      {"48 69 7d 7f e9", "Hi}\x7f\xe9", true},  // '}', DEL and Latin-1 letters are text
      {"0f 09 1f", "{BLUE}{BIGFONT}{BLACK}", true},
      {"0a 7b", "{}{{}", true},
      {"a0 a4 a9 af", "{NBSP}{EURO}{COPYRIGHT}{RIGHTARROW}", true},
      {"01 0a 01 ff", "{SETX 10}{SETX 255}", true},
      {"02 05 07", "{SETXY 5 7}", true},
      {"85 02 85 00", "{REV}{CURRCOMPACT}", true},
      {"85 05 85 06", "{COMPANY}{STRING2}", true},  // COMPANY is the first row of 85 05
      {"8e 20 8f 20 9c", "{NUM} {CURRENCY} {CURRENCY64}", true},
      {"85 06 8e", "{STRING2}{NUM}", true},
      {"8c 02 8e 8c 00 85 06", "{2:NUM}{0:STRING2}", true},  // offsets, without a signature
      {"8e 8d 00 02 04 05 69 74 65 6d 69 74 65 6d 73", "{NUM}{P item items}", true},
      {"8e 8d 00 02 00 01 73", "{NUM}{P \"\" s}", true},
      {"8e 8d 00 02 03 01 61 20 62 63", "{NUM}{P \"a b\" c}", true},
      {"8d 01 02 01 01 61 62 8e 8e", "{P 1 a b}{NUM}{NUM}", true},
      {"85 0d 00 02 02 02 6c 65 6c 61 20 88", "{G le la} {STRING}", true},
      {"88 85 0d 00 01 01 78", "{STRING}{G 0 x}", true},
      // Unnamed cases and genders are numbered, which no file can write.
      {"9d 02 8c 01 88", "{1:STRING.#2}", false},
      {"87 01", "{G=#1}", false},
      // Neither text nor a code that can stand where it stands.
      {"03 0e 81 9f", "{0x03}{0x0E}{0x81}{0x9F}", false},
      {"85 7f 41", "{0x85}{0x7F}A", false},
      {"9d 01 41", "{0x9D}{0x01}A", false},
      {"8c 00 0f", "{0x8C}{0x00}{BLUE}", false},
      {"9e 41", "{0x9E}A", false},  // a case table only begins a record
      {"00 41", "{0x00}A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestRun t;
    bool exact = true;
    EXPECT_EQ(c.text, shown(decode_text(unhex(c.bytes), 7, 0x200, t.diag), &exact));
    EXPECT_EQ(c.exact, exact);
    EXPECT_EQ("", t.messages);
  }
}

TEST(DecodeText, OperandsPastTheEndAreAnErrorAndTheRestUnknown) {
  const struct {
    const char* bytes;
    const char* text;
    const char* what;  // the code, and its offset from 0x200
  } cases[] = {
      {"01", "{0x01}", "SETX at offset 0x200"},
      {"02 05", "{0x02}{0x05}", "SETXY at offset 0x200"},
      {"41 85", "A{0x85}", "extended code at offset 0x201"},
      {"85 0d 00", "{0x85}{0x0D}{0x00}", "gender choice at offset 0x200"},
      {"87", "{0x87}", "gender pick at offset 0x200"},
      {"8e 8d 00 02 04", "{NUM}{0x8D}{0x00}{0x02}{0x04}", "plural choice at offset 0x201"},
      {"8d 00 01 05 61 62", "{0x8D}{0x00}{0x01}{0x05}{0x61}{0x62}",
       "plural choice at offset 0x200"},
      {"9d", "{0x9D}", "case selection at offset 0x200"},
      {"8c", "{0x8C}", "argument switch at offset 0x200"},
      {"9d 01 8c", "{0x9D}{0x01}{0x8C}", "case selection at offset 0x200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestRun t;
    EXPECT_EQ(c.text, shown(decode_text(unhex(c.bytes), 7, 0x200, t.diag)));
    EXPECT_EQ(std::string("(unknown file):0: Error: id 0x0007: the ") + c.what +
                  " is cut off: its operands run past the end of its text\n",
              t.messages);
  }
}

// The form a command of `row` is written in, with the operands its emitter needs.
std::string written_form(const CommandDef& row, bool with_case) {
  switch (row.emitter) {
    case EMIT_SETX:
      return "{SETX 7}";
    case EMIT_SETXY:
      return "{SETXY 1 200}";
    case EMIT_PLURAL_CHOICE:
      return "{NUM} {P item items}";
    case EMIT_GENDER_CHOICE:
      return "{G=f}{G le la}{STRING}";
    default:
      return std::string("{") + row.name + (with_case ? ".acc" : "") + "}";
  }
}

// `text` encoded by the real encoder as the master text of a language with two genders and
// two cases; the run keeps its signature.
std::string encoded_master_text(TestRun& t, const std::string& text) {
  read_language_text(t.run, "lang/english.txt", "##gender m f\n##case nom acc\n", true);
  EncoderState& enc = t.encoder.enc;
  enc.strict_plural_count = true;
  extract_signature(t.diag, t.lang, enc.current_signature, text.c_str());
  encode_text(t.encoder, text.c_str());
  return std::string(reinterpret_cast<const char*>(enc.put_buffer), enc.put_length);
}

// The decoder against the real encoder: every row of the table, encoded as the master text
// it is written in, is shown back exactly as written.
TEST(DecodeText, EveryCommandOfTheTableComesBackAsWritten) {
  for (const CommandDef& row : command_table) {
    for (bool with_case : {false, true}) {
      if (with_case && (row.flags & CASE_ALLOWED) == 0) continue;
      std::string text = "a" + written_form(row, with_case) + "b";
      SCOPED_TRACE(text);
      TestRun t;
      std::string bytes = encoded_master_text(t, text);

      TextNames names{&t.encoder.enc.current_signature, &t.lang, true, 0};
      ShownText back = show_text(decode_text(bytes, 0, 0, t.diag), names);
      EXPECT_EQ(text, back.text);
      EXPECT_TRUE(back.exact);
      EXPECT_EQ("", t.messages);
    }
  }
}

// Callers name a decoded code by its row, so every piece that is a code has one: its
// command's, or for a code that rows share, the first of them. Choices and gender picks too,
// though today's callers read their kind first.
TEST(DecodeText, EveryCodeNamesItsRowOfTheTable) {
  for (const CommandDef& row : command_table) {
    std::string text = written_form(row, false);
    SCOPED_TRACE(text);
    std::string expected;
    switch (row.emitter) {
      case EMIT_PLURAL_CHOICE:
        expected = "NUM P ";
        break;
      case EMIT_GENDER_CHOICE:
        expected = "G G STRING ";  // {G=f}, {G le la}, {STRING}
        break;
      case EMIT_SETX:
      case EMIT_SETXY:
        expected = std::string(row.name) + " ";
        break;
      default:
        for (const CommandDef& first : command_table) {
          if (row_code(first) == row_code(row)) {
            expected = std::string(first.name) + " ";
            break;
          }
        }
    }
    TestRun t;
    std::string bytes = encoded_master_text(t, text);
    std::string rows;
    for (const Piece& piece : decode_text(bytes, 0, 0, t.diag)) {
      if (piece.kind == PieceKind::TEXT) continue;
      rows += piece.row != nullptr ? std::string(piece.row->name) + " " : "(none) ";
    }
    EXPECT_EQ(expected, rows);
    EXPECT_EQ("", t.messages);
  }
}

TEST(DecodeBody, CaseTablesUntranslatedMarkAndMainText) {
  const struct {
    const char* bytes;
    bool todo_before_cases;
    const char* cases;  // case index and text, in pack order
    const char* main;
  } cases[] = {
      {"", false, "", ""},
      // The worked example: Town with a gen variant Towns.
      {"9e 01 02 00 06 54 6f 77 6e 73 00 54 6f 77 6e", false, "2:Towns ", "Town"},
      {"9e 02 02 00 02 62 00 01 00 01 00 61", false, "2:b 1: ", "a"},
      {"9e 01 01 00 02 8e 00", false, "1:{NUM} ", ""},  // variants only, no main text
      {"3c 54 4f 44 4f 3e 20 9e 01 01 00 02 62 00 61", true, "1:b ", "a"},
      {"3c 54 4f 44 4f 3e 20 48 69", false, "", "<TODO> Hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestRun t;
    std::string bytes = unhex(c.bytes);  // the pieces point into it
    DecodedBody body = decode_body(bytes, 1, 0, t.diag);
    EXPECT_EQ(c.todo_before_cases, body.todo_before_cases);
    std::string variants;
    for (const CaseText& variant : body.cases) {
      variants += std::to_string(variant.case_index) + ":" + shown(variant.pieces) + " ";
    }
    EXPECT_EQ(c.cases, variants);
    EXPECT_EQ(c.main, shown(body.main));
    EXPECT_EQ("", t.messages);
  }
}

TEST(DecodeBody, ACaseTableThatDoesNotAddUpIsAnErrorAndTheBodyText) {
  const struct {
    const char* bytes;
    const char* fault;
    const char* main;
  } cases[] = {
      {"9e", "the case table ends before its number of variants", "{0x9E}"},
      // Read as a text, the table's bytes are codes like any others.
      {"9e 01 02 00", "case variant 1 of 1 runs past the end of the record before its size",
       "{0x9E}{SETX 2}{0x00}"},
      {"9e 01 02 00 09 41 00", "case variant 1 of 1 runs past the end of the record",
       "{0x9E}{SETX 2}{0x00}{BIGFONT}A{0x00}"},
      {"9e 01 02 00 00 41",
       "case variant 1 of 1 has the size 0, which leaves no room for its "
       "zero byte",
       "{0x9E}{SETX 2}{0x00}{0x00}A"},
      {"9e 01 02 00 02 41 42", "case variant 1 of 1 does not end in a zero byte",
       "{0x9E}{SETX 2}{0x00}{SETXY 65 66}"},
      {"9e 02 01 00 02 41 00 03",
       "case variant 2 of 2 runs past the end of the record before "
       "its size",
       "{0x9E}{SETXY 1 0}{SETXY 65 0}{0x03}"},
      // The mark stays text when the table behind it is no table.
      {"3c 54 4f 44 4f 3e 20 9e 05",
       "case variant 1 of 5 runs past the end of the record "
       "before its size",
       "<TODO> {0x9E}{0x05}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestRun t;
    std::string bytes = unhex(c.bytes);
    DecodedBody body = decode_body(bytes, 0x801, 0, t.diag);
    EXPECT_FALSE(body.has_case_table);
    EXPECT_FALSE(body.todo_before_cases);
    EXPECT_TRUE(body.cases.empty());
    EXPECT_EQ(c.main, shown(body.main));
    EXPECT_EQ(std::string("(unknown file):0: Error: id 0x0801: ") + c.fault + "\n", t.messages);
  }
}

// A pack of the master file's strings, as the master run writes it.
std::string master_pack(const std::string& master) {
  TestRun t;
  t.run.master_run = true;
  read_language_text(t.run, "lang/english.txt", master, true);
  compute_version(t.run);
  return language_pack_bytes(t.run, UNTRANSLATED_NONE);
}

TEST(ReadPackLayout, HeaderAndOneRecordPerSlotBelowEachGroupsSize) {
  std::string pack = master_pack(
      "##name English\n##ownname Own\n##isocode en_GB\n##plural 2\n##case nom gen\n"
      "STR_A:Hi\n##id 2\nSTR_C:Town\nSTR_C.gen:Towns\n##id 0x805\nSTR_D:\n");
  TestRun t;
  PackLayout layout = read_pack_layout(pack, t.diag);
  EXPECT_EQ("", t.messages);
  ASSERT_TRUE(layout.has_header);
  EXPECT_TRUE(layout.complete);
  const PackHeaderFields& h = layout.header;
  EXPECT_EQ(PACK_IDENT, h.ident);
  EXPECT_EQ("English", h.lang_name);
  EXPECT_EQ("Own", h.own_name);
  EXPECT_EQ("en_GB", h.iso_code);
  EXPECT_EQ(2, h.plural_form);
  EXPECT_EQ(3u, h.group_sizes[0]);
  EXPECT_EQ(6u, h.group_sizes[1]);
  std::string records;
  for (const PackRecord& record : layout.records) {
    records += std::to_string(record.id) + "@" + std::to_string(record.offset) + ":" +
               hex(std::string(record.body)) + " ";
  }
  // Each body's offset is behind its size prefix.
  EXPECT_EQ(
      "0@157:48 69 1@160: 2@161:9e 01 02 00 06 54 6f 77 6e 73 00 54 6f 77 6e 2048@177: "
      "2049@178: 2050@179: 2051@180: 2052@181: 2053@182: ",
      records);
}

TEST(ReadPackLayout, FaultsOfTheFrame) {
  std::string good = master_pack("STR_A:Hi\nSTR_B:{NUM}\n");  // 156 + 03 48 69 + 02 8e + 00
  ASSERT_EQ(162u, good.size());
  auto with = [&](size_t at, const std::string& bytes) {
    return good.substr(0, at) + bytes + good.substr(std::min(good.size(), at + bytes.size()));
  };
  const struct {
    std::string pack;
    const char* errors;
    bool has_header;
    size_t records;
  } cases[] = {
      {good.substr(0, 155), "not a language pack: 155 bytes, shorter than the 156-byte header\n",
       false, 0},
      {with(0, "LANH"), "not a language pack: it begins with 4C 41 4E 48, not LANG\n", false, 0},
      {with(8, std::string(32, 'x')), "the name field at offset 0x8 has no terminating zero byte\n",
       true, 2},
      {with(152, "\x09"), "the plural form is 9, but there are only the forms 0 to 8\n", true, 2},
      {with(154, "\x01"), "the reserved bytes at offset 0x99 are not zero\n", true, 2},
      {with(88 + 62, std::string("\x01\x08", 2)),
       "group 31 claims 2049 records, more than its "
       "2048 ids\n",
       true, 0},
      {good.substr(0, 159), "the file ends at offset 0x9F, before the record of id 0x0001\n", true,
       1},
      {good.substr(0, 160),
       "the record of id 0x0001 at offset 0x9F has the size 1, past the end "
       "of the file at offset 0xA0\n",
       true, 1},
      {with(159, "\xC0"),
       "the record of id 0x0001 at offset 0x9F has the size 142, past the "
       "end of the file at offset 0xA2\n",
       true, 1},
      {good.substr(0, 159) + "\xC0",
       "the file ends at offset 0xA0, inside the size of the "
       "record of id 0x0001\n",
       true, 1},
      {good.substr(0, 161), "the closing zero byte is missing at offset 0xA1\n", true, 2},
      {with(161, "\x05"),
       "the byte at offset 0xA1 behind the last record is 0x05, not the "
       "closing zero byte\n",
       true, 2},
      {good + "ab", "2 bytes follow the closing byte at offset 0xA1\n", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errors);
    TestRun t;
    PackLayout layout = read_pack_layout(c.pack, t.diag);
    std::string errors;
    for (size_t at = 0; (at = t.messages.find("Error: ", at)) != std::string::npos;) {
      size_t end = t.messages.find('\n', at);
      errors += t.messages.substr(at + 7, end + 1 - (at + 7));
      at = end;
    }
    EXPECT_EQ(c.errors, errors);
    EXPECT_EQ(c.has_header, layout.has_header);
    EXPECT_EQ(c.records, layout.records.size());
  }
}

}  // namespace
}  // namespace lexicomp
