#include "po/po_writer.h"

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

namespace {

// The blank line, the comments and the flags above an entry's fields.
void append_entry_head(std::string& out, const PoOutEntry& entry) {
  out += '\n';
  for (const std::string& note : entry.notes) {
    out += "#.";
    if (!note.empty()) {
      out += ' ';
      out += note;
    }
    out += '\n';
  }
  if (!entry.reference.empty()) {
    out += "#: ";
    out += entry.reference;
    out += '\n';
  }
  if (entry.fuzzy) out += "#, fuzzy\n";
  if (entry.has_previous) {
    std::string previous;
    append_po_field(previous, "msgid", entry.previous);
    // Every line of the previous field is a comment.
    size_t start = 0;
    while (start < previous.size()) {
      size_t end = previous.find('\n', start);
      out += "#| ";
      out.append(previous, start, end + 1 - start);
      start = end + 1;
    }
  }
}

// `keyword` and the game's bytes `game` in UTF-8, in one pass where the line fits.
void append_game_field(std::string& out, std::string_view keyword, std::string_view game) {
  static const char digits[] = "0123456789ABCDEF";
  const size_t start = out.size();
  out += keyword;
  out += " \"";
  size_t width = keyword.size() + 3;
  for (size_t i = 0; i < game.size(); ++i) {
    const auto byte = static_cast<unsigned char>(game[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      // Most of a text is plain ASCII: a run of it goes in at once.
      size_t end = i + 1;
      while (end < game.size()) {
        const auto next = static_cast<unsigned char>(game[end]);
        if (next < 0x20 || next >= 0x7F || next == '\\' || next == '"') break;
        ++end;
      }
      out.append(game.data() + i, end - i);
      width += end - i;
      i = end - 1;
    } else if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
      width += 2;
    } else if (is_game_code(byte)) {
      // The converter's visible escape, its backslash escaped in turn.
      out += "\\\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
      width += 5;
    } else {
      out += game_character(byte);
      ++width;
    }
    if (width > PO_WIDTH) break;  // wrapped below, from the start
  }
  if (width <= PO_WIDTH) {
    out += "\"\n";
    return;
  }
  out.resize(start);
  append_po_field(out, keyword, game_text_as_utf8(game));
}

}  // namespace

void append_po_entry(std::string& out, const PoOutEntry& entry) {
  append_entry_head(out, entry);
  append_po_field(out, "msgctxt", entry.context);
  append_po_field(out, "msgid", entry.id);
  append_po_field(out, "msgstr", entry.str);
}

void append_po_entry(std::string& out, const PoOutEntry& entry, const PoGameFields& fields) {
  append_entry_head(out, entry);
  append_game_field(out, "msgctxt", fields.context);
  append_game_field(out, "msgid", fields.id);
  append_game_field(out, "msgstr", fields.str);
}

std::string po_file_text(const PoHeader& header, const std::vector<PoOutEntry>& entries) {
  std::string out;
  append_po_header(out, header);
  for (const PoOutEntry& entry : entries) append_po_entry(out, entry);
  return out;
}

}  // namespace lexicomp
