/*
 * Takes a compiled pack apart in two stages. read_pack_layout() checks the header and cuts the
 * rest into records by id; decode_body() then splits one record into its case variants and main
 * text, and decode_text() turns each text into pieces. The bytes go through a cursor that checks
 * bounds, and codes are looked up in an index built from the command table. Faults go to the
 * Diagnostics with file offsets, so a caller hands decode_body() the offset stored with the
 * record. Damaged texts still come back as pieces, so that a dump can show them.
 */
#include "inspect/pack_reader.h"

#include <algorithm>
#include <iterator>

#include "markup/language_properties.h"
#include "output/choices.h"
#include "output/codes.h"
#include "output/pack_writer.h"

namespace lexicomp {
namespace {

// Reads little- and big-endian numbers from a byte string. Callers ask has() first; a read
// past the end yields zeros and stays at the end, so a missed check can never read outside.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}
  size_t at() const { return at_; }
  // at_ never passes the end, since get_u8(), take() and seek() stop there. Otherwise this
  // unsigned subtraction would wrap to a huge number and has() would agree to anything.
  size_t left() const { return bytes_.size() - at_; }
  bool has(size_t count) const { return count <= left(); }
  uint8_t peek() const { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_]) : 0; }
  uint8_t get_u8() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  uint32_t get_u16_le() {
    // The low byte is read in a statement of its own, since the operands of | may be evaluated in
    // either order. The bytes 34 12 give 0x1234 here and 0x3412 from get_u16_be().
    uint32_t low = get_u8();
    return low | static_cast<uint32_t>(get_u8()) << 8;
  }
  uint32_t get_u16_be() {
    uint32_t high = get_u8();
    return high << 8 | get_u8();
  }
  uint32_t get_u32_le() {
    uint32_t low = get_u16_le();
    return low | get_u16_le() << 16;
  }
  // Gives fewer than `count` bytes near the end, and moves by what it gave. The view points into
  // the source bytes, which must outlive it.
  std::string_view take(size_t count) {
    std::string_view out = bytes_.substr(at_, count);
    at_ += out.size();
    return out;
  }
  void seek(size_t at) { at_ = at < bytes_.size() ? at : bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Code byte to row, built once from the command table: the first row with each code, so
// rows that share one (COMPANY, PLAYERNAME, VEHICLE, STRING1) read as the first of them.
struct CodeIndex {
  // Null where no row writes the code: read_command() then reports it as stray, and is_text_byte()
  // may count it as text.
  const CommandDef* plain[256] = {};
  const CommandDef* extended[256] = {};
  const CommandDef* setx = nullptr;
  const CommandDef* setxy = nullptr;
  const CommandDef* plural = nullptr;
  const CommandDef* gender = nullptr;
};

// Built on the first call and kept for the rest of the run. The entries point at the rows of
// command_table itself, not at copies.
const CodeIndex& code_index() {
  static const CodeIndex index = [] {
    CodeIndex built;
    for (const CommandDef& row : command_table) {
      uint8_t code = static_cast<uint8_t>(row.value);
      switch (row.emitter) {
        case EMIT_PLAIN:
          if (built.plain[code] == nullptr) built.plain[code] = &row;
          break;
        case EMIT_EXTENDED:
          if (built.extended[code] == nullptr) built.extended[code] = &row;
          break;
        case EMIT_SETX:
          built.setx = &row;
          break;
        case EMIT_SETXY:
          built.setxy = &row;
          break;
        case EMIT_PLURAL_CHOICE:
          built.plural = &row;
          break;
        case EMIT_GENDER_CHOICE:
          built.gender = &row;
          break;
      }
    }
    return built;
  }();
  return index;
}

// Printable Latin-1 that no command writes; 0x01-0x1F and 0x80-0x9F are the game's codes.
bool is_text_byte(uint8_t b) {
  // The ranges alone are not enough, as a command may own a byte inside them. A row in the plain
  // index takes such a byte out of the text, so that it becomes a command piece.
  return ((b >= 0x20 && b <= 0x7F) || b >= 0xA0) && code_index().plain[b] == nullptr;
}

// CUT means that operands are missing at the end of the text; STRAY means a code with no meaning
// where it stands, behind which decoding can go on.
enum class Read { OK, CUT, STRAY };

// Layout: a count, that many lengths of one byte, then the words end to end. 02 03 04 followed by
// "daydays" gives "day" and "days". The sum is checked before the first word is taken, so
// piece.words is filled whole or not at all.
Read read_words(ByteCursor& c, Piece& piece) {
  if (!c.has(1)) return Read::CUT;
  size_t count = c.get_u8();
  if (!c.has(count)) return Read::CUT;
  std::string_view lengths = c.take(count);
  size_t total = 0;
  for (char length : lengths) total += static_cast<uint8_t>(length);
  if (!c.has(total)) return Read::CUT;
  for (char length : lengths) piece.words.push_back(c.take(static_cast<uint8_t>(length)));
  return Read::OK;
}

// One code without the prefixes a consumer may have.
Read read_command(ByteCursor& c, Piece& piece) {
  const CodeIndex& index = code_index();
  uint8_t b = c.get_u8();
  // The cases take the codes that have further bytes; any other code is a single byte and needs a
  // row in the plain index to count as a command.
  switch (b) {
    case CODE_SETX:
      if (!c.has(1)) return Read::CUT;
      piece.kind = PieceKind::SETX;
      piece.row = index.setx;
      piece.number[0] = c.get_u8();
      return Read::OK;
    case CODE_SETXY:
      if (!c.has(2)) return Read::CUT;
      piece.kind = PieceKind::SETXY;
      piece.row = index.setxy;
      piece.number[0] = c.get_u8();
      piece.number[1] = c.get_u8();
      return Read::OK;
    case CODE_GENDER_PICK:
      if (!c.has(1)) return Read::CUT;
      piece.kind = PieceKind::GENDER_PICK;
      piece.row = index.gender;
      piece.number[0] = c.get_u8();
      return Read::OK;
    case CODE_PLURAL_CHOICE:
      if (!c.has(1)) return Read::CUT;
      piece.kind = PieceKind::PLURAL;
      piece.row = index.plural;
      piece.number[0] = c.get_u8();
      return read_words(c, piece);
    case CODE_EXTENDED: {
      if (!c.has(1)) return Read::CUT;
      uint8_t second = c.get_u8();
      if (second == EXT_GENDER_CHOICE) {
        if (!c.has(1)) return Read::CUT;
        piece.kind = PieceKind::GENDER_LIST;
        piece.row = index.gender;
        piece.number[0] = c.get_u8();
        return read_words(c, piece);
      }
      piece.row = index.extended[second];
      break;
    }
    default:
      piece.row = index.plain[b];
      break;
  }
  if (piece.row == nullptr) return Read::STRAY;
  // This kind is how read_piece() tells whether the command may carry a case selection or an
  // argument switch in front.
  piece.kind = piece.row->consumes > 0 ? PieceKind::CONSUMER : PieceKind::COMMAND;
  return Read::OK;
}

// A case selection and an argument switch belong to the consumer behind them (the encoder
// writes them in this order); without one they cannot stand, and are stray.
Read read_piece(ByteCursor& c, Piece& piece) {
  uint8_t b = c.peek();
  if (b != CODE_CASE_SELECT && b != CODE_ARGUMENT_SWITCH) return read_command(c, piece);
  if (b == CODE_CASE_SELECT) {
    c.get_u8();
    if (!c.has(1)) return Read::CUT;
    piece.case_index = c.get_u8();
  }
  // peek() returns 0 at the end as well, so has(1) tells a real byte from none.
  if (c.peek() == CODE_ARGUMENT_SWITCH && c.has(1)) {
    c.get_u8();
    if (!c.has(1)) return Read::CUT;
    piece.switch_to = c.get_u8();
  }
  // The place to return to when no consumer follows: the prefix alone becomes the unknown piece,
  // and the bytes behind it are decoded again as pieces of their own.
  size_t prefix_end = c.at();
  Piece command;
  Read read = c.left() > 0 ? read_command(c, command) : Read::STRAY;
  // The cursor need not go back here, as decode_text() moves to the end of the text on a cut. Its
  // message names the prefix, because the piece starts there.
  if (read == Read::CUT) return read;
  if (read == Read::OK && command.kind == PieceKind::CONSUMER) {
    // Just the kind and the row are taken over, so the case index and argument switch read above
    // stay in `piece`.
    piece.kind = PieceKind::CONSUMER;
    piece.row = command.row;
    return Read::OK;
  }
  c.seek(prefix_end);
  return Read::STRAY;
}

// `bytes` must not be empty. decode_text() passes the text from the failed piece on, which holds
// at least that piece's first byte.
const char* code_description(std::string_view bytes) {
  switch (static_cast<uint8_t>(bytes[0])) {
    case CODE_SETX:
      return "SETX";
    case CODE_SETXY:
      return "SETXY";
    case CODE_EXTENDED:
      return bytes.size() > 1 && static_cast<uint8_t>(bytes[1]) == EXT_GENDER_CHOICE
                 ? "gender choice"
                 : "extended code";
    case CODE_GENDER_PICK:
      return "gender pick";
    case CODE_PLURAL_CHOICE:
      return "plural choice";
    case CODE_ARGUMENT_SWITCH:
      return "argument switch";
    case CODE_CASE_SELECT:
      return "case selection";
    default:
      return "code";
  }
}

// A name field: up to its first zero byte. The writer always leaves one, so a reader may
// rely on it; a field without one is read whole.
std::string read_name_field(ByteCursor& c, size_t size, const char* field, Diagnostics& diag) {
  size_t at = c.at();
  // Takes the whole field whatever it holds, so that the next one starts at its fixed offset;
  // bytes behind the first zero are dropped.
  std::string_view bytes = c.take(size);
  size_t zero = bytes.find('\0');
  if (zero == std::string_view::npos) {
    diag.report_error("the %s field at offset 0x%zX has no terminating zero byte", field, at);
  }
  return std::string(bytes.substr(0, zero));
}

constexpr size_t NAME_SIZE = sizeof(LanguageProperties::lang_name);
constexpr size_t OWN_NAME_SIZE = sizeof(LanguageProperties::own_name);
constexpr size_t ISO_CODE_SIZE = sizeof(LanguageProperties::iso_code);
// Ties the reads in read_pack_layout() to the writer's header size: ident, version, three names,
// two bytes per group, the plural form and three reserved bytes. An array resized in
// LanguageProperties alone fails here instead of shifting the fields behind it.
static_assert(4 + 4 + NAME_SIZE + OWN_NAME_SIZE + ISO_CODE_SIZE + 2 * GROUP_COUNT + 1 + 3 ==
              PACK_HEADER_SIZE);

}  // namespace

// Too few bytes or a wrong ident end the reading before has_header is set. Faults in a name, the
// plural form or the reserved bytes are reported and reading goes on; a group or record that does
// not fit ends it, keeping the records read so far. layout.complete tells only whether the records
// and the closing byte add up, so the other faults show in the diagnostics alone.
PackLayout read_pack_layout(std::string_view bytes, Diagnostics& diag) {
  PackLayout layout;
  if (bytes.size() < PACK_HEADER_SIZE) {
    diag.report_error("not a language pack: %zu bytes, shorter than the %zu-byte header",
                      bytes.size(), PACK_HEADER_SIZE);
    return layout;
  }
  ByteCursor c(bytes);
  PackHeaderFields& header = layout.header;
  header.ident = c.get_u32_le();
  if (header.ident != PACK_IDENT) {
    diag.report_error("not a language pack: it begins with %02X %02X %02X %02X, not LANG",
                      static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                      static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[3]));
    return layout;
  }
  layout.has_header = true;
  header.version = c.get_u32_le();
  header.lang_name = read_name_field(c, NAME_SIZE, "name", diag);
  header.own_name = read_name_field(c, OWN_NAME_SIZE, "own name", diag);
  header.iso_code = read_name_field(c, ISO_CODE_SIZE, "ISO code", diag);
  for (uint32_t& size : header.group_sizes) size = c.get_u16_le();
  header.plural_form = c.get_u8();
  if (header.plural_form >= std::size(plural_form_counts)) {
    diag.report_error("the plural form is %u, but there are only the forms 0 to %zu",
                      header.plural_form, std::size(plural_form_counts) - 1);
  }
  uint32_t reserved = c.get_u8() | c.get_u8() | c.get_u8();
  if (reserved != 0) diag.report_error("the reserved bytes at offset 0x99 are not zero");

  // Checked for all groups before any record is read: a group with more than GROUP_SIZE records
  // would give its last ones the ids of the next group.
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    if (header.group_sizes[g] > GROUP_SIZE) {
      diag.report_error("group %u claims %u records, more than its %u ids", g,
                        header.group_sizes[g], GROUP_SIZE);
      return layout;
    }
  }
  // Each record takes a byte at least, so the bytes left bound what the groups may claim.
  size_t claimed = 0;
  for (uint32_t size : header.group_sizes) claimed += size;
  layout.records.reserve(std::min(claimed, c.left()));
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    for (uint32_t p = 0; p < header.group_sizes[g]; ++p) {
      // Ids rise from record to record, which a binary search over the records relies on. An
      // unused id within the group's size still has a record, of size 0; without it the ids behind
      // would shift.
      uint32_t id = g * GROUP_SIZE + p;
      size_t at = c.at();
      if (!c.has(1)) {
        diag.report_error("the file ends at offset 0x%zX, before the record of id 0x%04X", at, id);
        return layout;
      }
      uint32_t size = c.get_u8();
      // Sizes below 0xC0 take one byte; larger ones put their high bits in the first of two. C1 05
      // gives (0xC1 - 0xC0) << 8 | 5 = 261, and the largest, FF FF, gives 16383.
      if (size >= 0xC0) {
        if (!c.has(1)) {
          diag.report_error(
              "the file ends at offset 0x%zX, inside the size of the record of id "
              "0x%04X",
              c.at(), id);
          return layout;
        }
        size = (size - 0xC0) << 8 | c.get_u8();
      }
      if (!c.has(size)) {
        diag.report_error(
            "the record of id 0x%04X at offset 0x%zX has the size %u, past the end of the file at "
            "offset 0x%zX",
            id, at, size, c.at() + c.left());
        return layout;
      }
      PackRecord& record = layout.records.emplace_back();
      record.id = id;
      // Where the body starts, behind its size bytes, unlike `at`. decode_body() adds positions
      // within the body to it for its messages.
      record.offset = c.at();
      record.body = c.take(size);
    }
  }
  if (!c.has(1)) {
    diag.report_error("the closing zero byte is missing at offset 0x%zX", c.at());
    return layout;
  }
  size_t closing_at = c.at();
  uint8_t closing = c.get_u8();
  if (closing != 0) {
    diag.report_error(
        "the byte at offset 0x%zX behind the last record is 0x%02X, not the "
        "closing zero byte",
        closing_at, closing);
  }
  if (c.left() != 0) {
    diag.report_error("%zu bytes follow the closing byte at offset 0x%zX", c.left(), closing_at);
  }
  // Assigned only here, so none of the early returns above can mark the layout as complete.
  layout.complete = closing == 0 && c.left() == 0;
  return layout;
}

// The `bytes` of the pieces follow one another without gaps and together make up the whole text,
// unknown codes included. `offset` is where the text begins in the file and serves the messages
// only.
std::vector<Piece> decode_text(std::string_view text, uint32_t id, size_t offset,
                               Diagnostics& diag) {
  std::vector<Piece> pieces;
  // Most texts are a few runs of characters between commands: room for them at once spares
  // the growth of every text's list one piece at a time.
  pieces.reserve(std::min<size_t>(text.size(), 8));
  ByteCursor c(text);
  // Either branch takes at least the byte it looked at, so the loop ends.
  while (c.left() > 0) {
    size_t start = c.at();
    Piece& piece = pieces.emplace_back();
    if (is_text_byte(c.peek())) {
      while (c.left() > 0 && is_text_byte(c.peek())) c.get_u8();
    } else {
      Read read = read_piece(c, piece);
      if (read != Read::OK) {
        // A failed read may already have filled in a case index or a row; starting afresh keeps
        // them out of the unknown piece.
        piece = Piece();
        piece.kind = PieceKind::UNKNOWN;
      }
      if (read == Read::STRAY && c.at() == start) c.get_u8();
      // Where operands are missing, the bytes left cannot be told from them, so the rest of the
      // text joins this piece and a text reports one cut at most.
      if (read == Read::CUT) {
        diag.report_error(
            "id 0x%04X: the %s at offset 0x%zX is cut off: its operands run past the end of "
            "its text",
            id, code_description(text.substr(start)), offset + start);
        c.seek(text.size());
      }
    }
    piece.bytes = text.substr(start, c.at() - start);
  }
  return pieces;
}

// A body with cases holds an optional mark, the table code, the number of variants, the variants
// and then the main text. Any other body is main text as a whole.
DecodedBody decode_body(std::string_view body, uint32_t id, size_t offset, Diagnostics& diag) {
  DecodedBody out;
  // sizeof counts the zero byte that ends the literal; the mark in a pack has none.
  constexpr size_t MARK_SIZE = sizeof TODO_MARK - 1;
  size_t table_at = 0;
  // The body must be longer than the mark, or body[MARK_SIZE] would lie outside it. A mark in
  // front of anything but a table stays part of the text.
  if (body.size() > MARK_SIZE && body.compare(0, MARK_SIZE, TODO_MARK) == 0 &&
      static_cast<uint8_t>(body[MARK_SIZE]) == CODE_CASE_TABLE) {
    table_at = MARK_SIZE;
  }
  // The size test comes first because an empty body has no byte to look at; it decodes to no
  // pieces.
  if (table_at >= body.size() || static_cast<uint8_t>(body[table_at]) != CODE_CASE_TABLE) {
    out.main = decode_text(body, id, offset, diag);
    return out;
  }

  // Frame the whole table before decoding any text of it: a table that does not add up is
  // read as text instead, and its variants' faults would only mislead.
  struct Framed {
    int32_t case_index;
    size_t at;
    std::string_view text;
  };
  std::vector<Framed> framed;
  ByteCursor c(body);
  c.seek(table_at + 1);
  const char* fault = nullptr;
  size_t count = 0;
  if (!c.has(1)) {
    fault = "the case table ends before its number of variants";
    diag.report_error("id 0x%04X: %s", id, fault);
  } else {
    count = c.get_u8();
  }
  for (size_t k = 0; fault == nullptr && k < count; ++k) {
    // One byte of case index and two of size, high byte first, unlike the numbers in the header.
    if (!c.has(3)) {
      fault = "runs past the end of the record before its size";
    } else {
      int32_t case_index = c.get_u8();
      size_t size = c.get_u16_be();
      // The size counts the closing zero: 00 05, "Town" and a zero give a text of 4 bytes. A size
      // of 0 must be caught here, since text.back() below needs a byte.
      if (size == 0) {
        fault = "has the size 0, which leaves no room for its zero byte";
      } else if (!c.has(size)) {
        fault = "runs past the end of the record";
      } else {
        size_t at = c.at();
        std::string_view text = c.take(size);
        if (text.back() != '\0') {
          fault = "does not end in a zero byte";
        } else {
          framed.push_back({case_index, at, text.substr(0, size - 1)});
        }
      }
    }
    if (fault != nullptr) {
      diag.report_error("id 0x%04X: case variant %zu of %zu %s", id, k + 1, count, fault);
    }
  }
  // Variants framed before the fault are dropped, and the body is decoded from its first byte,
  // mark and table code included.
  if (fault != nullptr) {
    out.main = decode_text(body, id, offset, diag);
    return out;
  }
  out.todo_before_cases = table_at != 0;
  out.has_case_table = true;
  for (const Framed& variant : framed) {
    CaseText& decoded = out.cases.emplace_back();
    decoded.case_index = variant.case_index;
    decoded.pieces = decode_text(variant.text, id, offset + variant.at, diag);
  }
  // The cursor stands behind the last variant, or behind the count when that is 0, so what remains
  // is the main text.
  out.main = decode_text(body.substr(c.at()), id, offset + c.at(), diag);
  return out;
}

// Goes the other way from code_index(): from a row to the bytes that stand for it. Rows with other
// emitters, such as SETX and the choices, give an empty string, as their bytes include operands
// that the row does not hold.
std::string row_code(const CommandDef& row) {
  char value = static_cast<char>(row.value);
  if (row.emitter == EMIT_PLAIN) return std::string(1, value);
  if (row.emitter == EMIT_EXTENDED) return {static_cast<char>(CODE_EXTENDED), value};
  return "";
}

}  // namespace lexicomp
