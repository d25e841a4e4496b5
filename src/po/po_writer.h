#pragma once

#include <string>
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

// The header fields in order ("Language", "de_DE"), then the entries, as gettext writes them.
std::string po_file_text(const std::vector<std::pair<std::string, std::string>>& header,
                         const std::vector<PoOutEntry>& entries);

}  // namespace lexicomp
