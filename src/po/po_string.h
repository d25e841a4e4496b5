#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lexicomp {

// gettext's grammar for one string: quoted, with C escapes.

// The columns a line of PO takes at most, as gettext wraps.
inline constexpr size_t PO_WIDTH = 79;

// `text` (UTF-8) as the body of a quoted PO string: backslash, quote and control characters
// escaped, everything else as it is.
void append_po_escaped(std::string& out, std::string_view text);

// `keyword` and `text` as gettext writes them: on one line when it fits in 79 columns, else an
// empty first string and the text continued over lines broken after blanks.
void append_po_field(std::string& out, std::string_view keyword, std::string_view text);

// Where an escape in a quoted string went wrong: the byte offset in the string's line, 0 when
// the string is whole.
struct UnescapeFault {
  size_t offset = 0;
  std::string message;
};

// Decode the body of one quoted string, `body` being what stands between the quotes, onto
// `out`. False with `fault` set at the first escape gettext does not have.
bool append_po_unescaped(std::string& out, std::string_view body, UnescapeFault& fault);

}  // namespace lexicomp
