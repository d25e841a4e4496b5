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

// The fields of an entry as the game's bytes, converted to UTF-8 as they are written.
struct PoGameFields {
  std::string_view context;
  std::string_view id;
  std::string_view str;
};
// An entry of `entry`'s comments and flags and these fields.
void append_po_entry(std::string& out, const PoOutEntry& entry, const PoGameFields& fields);

// The header, then the entries.
std::string po_file_text(const PoHeader& header, const std::vector<PoOutEntry>& entries);

}  // namespace lexicomp
