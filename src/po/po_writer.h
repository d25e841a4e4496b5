#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexicomp {

// One entry to write, every text UTF-8.
struct PoOutEntry {
  std::vector<std::string> notes;  // "#." lines
  std::string reference;           // "#:"
  bool fuzzy = false;
  bool has_previous = false;
  std::string previous;  // "#| msgid"
  std::string context;
  std::string id;
  std::string str;
};

using PoHeader = std::vector<std::pair<std::string, std::string>>;

// The header entry of these fields in order ("Language", "de_DE"), as gettext writes it.
void append_po_header(std::string& out, const PoHeader& header);
// One entry behind the one before, with the blank line between.
void append_po_entry(std::string& out, const PoOutEntry& entry);

// The pieces of an entry, for a writer that keeps some of them from file to file.
// A "#." line.
void append_po_note(std::string& out, std::string_view note);
// The "#:" line.
void append_po_reference(std::string& out, std::string_view reference);
// The fuzzy flag where it is set and, with `previous` (UTF-8), the old msgid as "#|" lines.
void append_po_flags(std::string& out, bool fuzzy, const std::string* previous);
// `keyword` and the game's bytes `game` as a field, converted to UTF-8 as they are written:
// the same bytes as append_po_field of the game text in UTF-8.
void append_po_game_field(std::string& out, std::string_view keyword, std::string_view game);

// The header, then the entries.
std::string po_file_text(const PoHeader& header, const std::vector<PoOutEntry>& entries);

}  // namespace lexicomp
