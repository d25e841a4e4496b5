#include "lsp/line_parts.h"

#include "lsp/positions.h"

namespace lexicomp {

LineParts line_parts(std::string_view line) {
  LineParts parts;
  // Comments, pragmas and lines that start with a blank define nothing.
  if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == ' ' || line[0] == '\t') {
    return parts;
  }
  parts.definition = true;
  size_t end = 0;
  while (end < line.size() && line[end] != ':' && line[end] != ' ' && line[end] != '\t') ++end;
  parts.name_end = end;
  size_t dot = line.substr(0, end).find('.');
  parts.base_end = dot == std::string_view::npos ? end : dot;
  parts.colon = line.find(':', end);
  return parts;
}

bool command_at(std::string_view line, const LineParts& parts, size_t at, CommandSpan& span) {
  if (!parts.definition || parts.colon == std::string_view::npos || at <= parts.colon) {
    return false;
  }
  // Commands do not nest: the last '{' at or before the place opens the one it is in, unless
  // a '}' closed it before the place. "{{}" is a command whose name is "{".
  size_t text = parts.colon + 1;
  size_t open = std::string_view::npos;
  for (size_t k = text; k < line.size() && k <= at; ++k) {
    if (open == std::string_view::npos) {
      if (line[k] == '{') open = k;
    } else if (line[k] == '}' && k < at) {
      open = std::string_view::npos;
    }
  }
  if (open == std::string_view::npos) return false;
  size_t close = line.find('}', open + 1);
  if (close == std::string_view::npos) close = line.size();
  // The span may be reused from a command before: nothing of that one may stay.
  span = CommandSpan{};
  span.open = open;
  span.close = close;
  size_t k = open + 1;
  size_t digits = k;
  while (digits < close && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits > k && digits < close && line[digits] == ':') {
    span.argument = 0;
    // No slot is that high: a longer number stops growing rather than overflow.
    for (size_t d = k; d < digits && span.argument < 100000; ++d) {
      span.argument = span.argument * 10 + (line[d] - '0');
    }
    k = digits + 1;
  }
  span.name_start = k;
  if (k < close && line[k] == '{') {
    span.name_end = k + 1;
    return true;
  }
  while (k < close && line[k] != ' ' && line[k] != '.' && line[k] != '=') ++k;
  span.name_end = k;
  return true;
}

std::optional<PointedLine> pointed_line(const Document& document, int64_t line, int64_t column) {
  if (line < 0) return std::nullopt;
  std::string_view text = document_line(document, static_cast<size_t>(line));
  if (beyond_line(text, column)) return std::nullopt;
  return PointedLine{text, line_parts(text), byte_of_column(text, column)};
}

}  // namespace lexicomp
