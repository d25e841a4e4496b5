/*
 * Every change of text ends in set_text, which keeps the line starts in step with the text and
 * marks the diagnostics stale.
 */
#include "lsp/documents.h"

#include <algorithm>

#include "lsp/positions.h"

namespace lexicomp {

void set_text(Document& document, std::string text) {
  document.text = std::move(text);
  document.starts = line_starts(document.text);
  document.checked = false;
}

void replace_range(Document& document, int64_t start_line, int64_t start_column, int64_t end_line,
                   int64_t end_column, std::string_view with) {
  // Both offsets are taken before the text is moved out, while the starts still describe it.
  size_t start = offset_of(document.text, document.starts, start_line, start_column);
  size_t end = offset_of(document.text, document.starts, end_line, end_column);
  end = std::max(start, end);
  std::string text = std::move(document.text);
  text.replace(start, end - start, with);
  set_text(document, std::move(text));
}

// The view points into the document's text, so it must not be used after the next change.
std::string_view document_line(const Document& document, size_t line) {
  return line_of(document.text, document.starts, line);
}

}  // namespace lexicomp
