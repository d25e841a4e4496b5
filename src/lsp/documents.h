#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lexicomp {

// A language file open in the editor: its text as the editor has it, not as it is on disk.
struct Document {
  std::string uri;
  std::string name;            // as messages name the file: relative to the workspace root
  std::string text;            // UTF-8
  std::vector<size_t> starts;  // of its lines
  int64_t version = 0;
  bool checked = false;  // its diagnostics are those of its text
};

void set_text(Document& document, std::string text);

// An incremental change: the text between two protocol positions (UTF-16) becomes `with`.
// Positions past a line's end or the text's are taken to it; an end before the start is the
// start.
void replace_range(Document& document, int64_t start_line, int64_t start_column, int64_t end_line,
                   int64_t end_column, std::string_view with);

// Line `line` of the document, without its line end.
std::string_view document_line(const Document& document, size_t line);

// The open documents by URI, in URI order.
using Documents = std::map<std::string, Document>;

}  // namespace lexicomp
