#include "lsp/positions.h"

#include "base/utf8.h"

namespace lexicomp {
namespace {

// Bytes and UTF-16 units of the character that starts `rest`; a byte that starts none is one
// unit, as the replacement character that stands for it would be.
void step(std::string_view rest, size_t& bytes, int64_t& units) {
  CodePoint c = decode_utf8(rest);
  bytes = c.length == 0 ? 1 : c.length;
  units = c.length != 0 && c.value > 0xFFFF ? 2 : 1;
}

}  // namespace

size_t byte_of_column(std::string_view line, int64_t units) {
  size_t at = 0;
  int64_t column = 0;
  while (at < line.size() && column < units) {
    size_t bytes;
    int64_t width;
    step(line.substr(at), bytes, width);
    at += bytes;
    column += width;
  }
  return at;
}

int64_t column_of_byte(std::string_view line, size_t byte) {
  size_t at = 0;
  int64_t column = 0;
  while (at < line.size() && at < byte) {
    size_t bytes;
    int64_t width;
    step(line.substr(at), bytes, width);
    at += bytes;
    column += width;
  }
  return column;
}

int64_t column_of_character(std::string_view line, int64_t characters) {
  size_t at = 0;
  int64_t column = 0;
  for (int64_t k = 0; k < characters && at < line.size(); ++k) {
    size_t bytes;
    int64_t width;
    step(line.substr(at), bytes, width);
    at += bytes;
    column += width;
  }
  return column;
}

std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    starts.push_back(at + 1);
  }
  return starts;
}

std::string_view line_of(std::string_view text, const std::vector<size_t>& starts, size_t line) {
  if (line >= starts.size()) return {};
  size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
  std::string_view found = text.substr(starts[line], end - starts[line]);
  if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
  return found;
}

size_t offset_of(std::string_view text, const std::vector<size_t>& starts, int64_t line,
                 int64_t units) {
  if (line < 0) return 0;
  if (static_cast<size_t>(line) >= starts.size()) return text.size();
  size_t start = starts[static_cast<size_t>(line)];
  return start + byte_of_column(line_of(text, starts, static_cast<size_t>(line)), units);
}

}  // namespace lexicomp
