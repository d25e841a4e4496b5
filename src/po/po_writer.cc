#include "po/po_writer.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/game_charset.h"
#include "po/po_string.h"

namespace lexicomp {

void append_po_header(std::string& out, const PoHeader& header) {
  out += "msgid \"\"\nmsgstr \"\"\n";
  for (const auto& [field, value] : header) {
    out += '"';
    append_po_escaped(out, field + ": " + value + "\n");
    out += "\"\n";
  }
}

void append_po_note(std::string& out, std::string_view note) {
  out += "#.";
  if (!note.empty()) {
    out += ' ';
    out += note;
  }
  out += '\n';
}

void append_po_reference(std::string& out, std::string_view reference) {
  if (reference.empty()) return;
  out += "#: ";
  out += reference;
  out += '\n';
}

void append_po_flags(std::string& out, bool fuzzy, const std::string* previous) {
  if (fuzzy) out += "#, fuzzy\n";
  if (previous == nullptr) return;
  std::string lines;
  append_po_field(lines, "msgid", *previous);
  // Every line of the previous field is a comment.
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    out += "#| ";
    out.append(lines, start, end + 1 - start);
    start = end + 1;
  }
}

namespace {

// What a byte of the game's set becomes in a quoted string: its UTF-8 escaped, and the columns
// that takes. A code becomes the converter's visible escape with its backslash escaped,
// "\\xNN", which a line may break inside of behind the "\\" or a digit, as gettext breaks the
// text it is; no other glyph takes 5 bytes.
struct Glyph {
  char bytes[8];  // copied 8 at a time, of which `size` count
  uint8_t size;
  uint8_t width;
  bool plain;  // the byte itself, a column wide
};
constexpr uint8_t CODE_SIZE = 5;

const std::array<Glyph, 256>& glyphs() {
  static const std::array<Glyph, 256> table = [] {
    static const char digits[] = "0123456789ABCDEF";
    std::array<Glyph, 256> made{};
    for (int byte = 0; byte < 256; ++byte) {
      Glyph& glyph = made[static_cast<size_t>(byte)];
      const auto c = static_cast<unsigned char>(byte);
      if (c == '\\' || c == '"') {
        glyph = {{'\\', static_cast<char>(c)}, 2, 2, false};
      } else if (is_game_code(c)) {
        glyph = {{'\\', '\\', 'x', digits[c >> 4], digits[c & 0xF]}, CODE_SIZE, CODE_SIZE, false};
      } else {
        std::string_view utf8 = game_character(c);
        std::memcpy(glyph.bytes, utf8.data(), utf8.size());
        glyph.size = static_cast<uint8_t>(utf8.size());
        glyph.width = 1;
      }
      glyph.plain = glyph.size == 1 && glyph.width == 1 && glyph.bytes[0] == static_cast<char>(c);
    }
    return made;
  }();
  return table;
}

// A line is built on the stack and added at once: at most PO_WIDTH columns, 3 bytes a column
// at most (the euro sign), and room for the last glyph's 8 bytes copied.
constexpr size_t LINE_ROOM = 3 * PO_WIDTH + 16;

// The text over lines of at most PO_WIDTH columns with their quotes, each broken behind its
// last blank where it has one, never inside an escape or a character.
void append_wrapped(std::string& out, const std::array<Glyph, 256>& table, std::string_view game) {
  const size_t room = PO_WIDTH - 2;
  size_t i = 0;
  unsigned piece = 0;  // of a code's escape, where a line broke inside it
  while (i < game.size()) {
    char line[LINE_ROOM];
    char* at = line;
    *at++ = '"';
    size_t used = 0;
    size_t cut = std::string_view::npos;
    char* cut_at = nullptr;
    while (i < game.size()) {
      const auto byte = static_cast<unsigned char>(game[i]);
      const Glyph& glyph = table[byte];
      if (glyph.size == CODE_SIZE) {
        // "\\" is one escape, "x" and each digit a column of their own.
        const size_t width = piece == 0 ? 2 : 1;
        if (used + width > room && used > 0) break;
        if (piece == 0) {
          *at++ = '\\';
          *at++ = '\\';
        } else {
          *at++ = glyph.bytes[piece + 1];
        }
        used += width;
        if (++piece == 4) {
          piece = 0;
          ++i;
        }
        continue;
      }
      if (glyph.plain) {
        // A run of bytes that are their own glyphs is copied at once, as far as the line has
        // room: most of a text, which a byte at a time took a seventh of a translation's export.
        const size_t most = std::min(room - used, game.size() - i);
        if (most == 0) break;
        size_t run = 1;
        while (run < most && table[static_cast<unsigned char>(game[i + run])].plain) ++run;
        std::memcpy(at, game.data() + i, run);
        if (const void* blank = memrchr(game.data() + i, ' ', run)) {
          const size_t behind =
              static_cast<size_t>(static_cast<const char*>(blank) - (game.data() + i)) + 1;
          cut = i + behind;
          cut_at = at + behind;
        }
        at += run;
        used += run;
        i += run;
        continue;
      }
      if (used + glyph.width > room && used > 0) break;
      std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
      at += glyph.size;
      used += glyph.width;
      ++i;
      if (byte == ' ') {
        cut = i;
        cut_at = at;
      }
    }
    if (i < game.size() && cut != std::string_view::npos) {
      i = cut;
      piece = 0;
      at = cut_at;
    }
    *at++ = '"';
    *at++ = '\n';
    out.append(line, static_cast<size_t>(at - line));
  }
}

}  // namespace

void append_po_game_field(std::string& out, std::string_view keyword, std::string_view game) {
  const std::array<Glyph, 256>& table = glyphs();
  // Most texts fit on the keyword's line, found as it is built. Every byte takes a column at
  // least, so a text of more bytes than the line has columns is wrapped without that try: half
  // the texts of a translation, whose try was copied and thrown away.
  size_t width = keyword.size() + 3;
  if (width + game.size() <= PO_WIDTH) {
    char line[LINE_ROOM + PO_WIDTH];
    char* at = line;
    std::memcpy(at, keyword.data(), keyword.size());
    at += keyword.size();
    *at++ = ' ';
    *at++ = '"';
    for (size_t i = 0; i < game.size() && width <= PO_WIDTH; ++i) {
      const Glyph& glyph = table[static_cast<unsigned char>(game[i])];
      std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
      at += glyph.size;
      width += glyph.width;
    }
    if (width <= PO_WIDTH) {
      *at++ = '"';
      *at++ = '\n';
      out.append(line, static_cast<size_t>(at - line));
      return;
    }
  }
  out += keyword;
  out += " \"\"\n";
  append_wrapped(out, table, game);
}

namespace {

// The blank line, the comments and the flags above an entry's fields.
void append_entry_head(std::string& out, const PoOutEntry& entry) {
  out += '\n';
  for (const std::string& note : entry.notes) append_po_note(out, note);
  append_po_reference(out, entry.reference);
  append_po_flags(out, entry.fuzzy, entry.has_previous ? &entry.previous : nullptr);
}

}  // namespace

void append_po_entry(std::string& out, const PoOutEntry& entry) {
  append_entry_head(out, entry);
  append_po_field(out, "msgctxt", entry.context);
  append_po_field(out, "msgid", entry.id);
  append_po_field(out, "msgstr", entry.str);
}

std::string po_file_text(const PoHeader& header, const std::vector<PoOutEntry>& entries) {
  std::string out;
  append_po_header(out, header);
  for (const PoOutEntry& entry : entries) append_po_entry(out, entry);
  return out;
}

}  // namespace lexicomp
