#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "markup/command_table.h"
#include "strings/string_table.h"

namespace lexicomp {

// The fixed header of a pack, as read.
struct PackHeaderFields {
  uint32_t ident = 0;
  uint32_t version = 0;
  std::string lang_name;  // each name up to the first zero byte of its field
  std::string own_name;
  std::string iso_code;
  uint32_t group_sizes[GROUP_COUNT] = {};
  uint8_t plural_form = 0;
};

// One string record: its id and the body behind its size prefix.
struct PackRecord {
  uint32_t id = 0;
  size_t offset = 0;  // of the body in the pack
  std::string_view body;
};

struct PackLayout {
  bool has_header = false;  // false: not a pack, and nothing below is set
  PackHeaderFields header;
  std::vector<PackRecord> records;  // in file order: each group's slots below its size
  bool complete = false;            // every record, the closing zero byte, and nothing behind it
};

// Frame `bytes` as a pack: header, records, closing byte. Each fault is one error on `diag`
// (which the caller points at the pack, line 0); reading stops at the first fault that leaves
// the rest unplaceable, so the records found before it are kept. Reads only inside `bytes`.
PackLayout read_pack_layout(std::string_view bytes, Diagnostics& diag);

// One unit of an encoded text.
enum class PieceKind : uint8_t {
  TEXT,         // plain bytes
  COMMAND,      // a code without operands that is no consumer: colours, specials, {}, {{}
  SETX,         // number[0]
  SETXY,        // number[0], number[1]
  CONSUMER,     // an argument's code, perhaps behind a case selection and an argument switch
  PLURAL,       // number[0] is the argument offset; words
  GENDER_LIST,  // number[0] is the argument offset; words
  GENDER_PICK,  // number[0] is the gender index
  UNKNOWN,      // bytes that are neither text nor a code that can stand here
};

struct Piece {
  PieceKind kind = PieceKind::TEXT;
  std::string_view bytes;           // every byte of the piece, operands included
  const CommandDef* row = nullptr;  // COMMAND, CONSUMER: the first row with its code
  int32_t case_index = -1;          // CONSUMER: behind CODE_CASE_SELECT
  int32_t switch_to = -1;           // CONSUMER: the offset of a CODE_ARGUMENT_SWITCH before it
  uint8_t number[2] = {};
  std::vector<std::string_view> words;  // PLURAL, GENDER_LIST
};

struct CaseText {
  int32_t case_index = 0;
  std::vector<Piece> pieces;
};

// A record's body: the untranslated mark, when it stands in front of a case table (anywhere
// else it is plain text of the main text), the case table in pack order, the main text.
struct DecodedBody {
  bool todo_before_cases = false;
  bool has_case_table = false;
  std::vector<CaseText> cases;  // newest definition first, as the pack stores them
  std::vector<Piece> main;
};

// Decode one encoded text into pieces that cover every one of its bytes. A code whose operand
// bytes run past the end is an error naming `id` and its pack offset (`offset` is that of the
// text's first byte); it and the rest of the text become one UNKNOWN piece.
std::vector<Piece> decode_text(std::string_view text, uint32_t id, size_t offset,
                               Diagnostics& diag);

// Decode a record's body. A case table whose variants do not add up to the body is an error;
// the whole body is then decoded as the main text, as a reader that trusted it would misread.
DecodedBody decode_body(std::string_view body, uint32_t id, size_t offset, Diagnostics& diag);

// The bytes that the encoder writes for a command of this row that takes no operand: its
// value alone, or CODE_EXTENDED and its value. Empty for the other emitters.
std::string row_code(const CommandDef& row);

}  // namespace lexicomp
