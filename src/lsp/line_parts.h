#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lsp/documents.h"

namespace lexicomp {

// Where the parts of one line of a language file stand, in bytes.
struct LineParts {
  bool definition = false;                // NAME, blanks, ':', text (or a name being typed)
  size_t name_end = 0;                    // of the name, ".case" included
  size_t base_end = 0;                    // of the name without its ".case"
  size_t colon = std::string_view::npos;  // npos while the ':' is not typed yet
};

LineParts line_parts(std::string_view line);

// The line of a document that a request's position names, its parts and the byte under the
// position's column.
struct PointedLine {
  std::string_view text;
  LineParts parts;
  size_t at = 0;
};

// None for a line before the first or a column beyond the line's end: such a position names
// nothing to hover over, go to or complete.
std::optional<PointedLine> pointed_line(const Document& document, int64_t line, int64_t column);

// A brace command of a text: the bytes from its '{' to just past its '}' (or the line's end).
struct CommandSpan {
  size_t open = 0;
  size_t close = 0;  // of the '}', or the line's end when there is none
  int32_t argument = -1;
  size_t name_start = 0;
  size_t name_end = 0;
};

// The command whose braces hold byte `at` of the text part of `line`; false for none.
bool command_at(std::string_view line, const LineParts& parts, size_t at, CommandSpan& span);

}  // namespace lexicomp
