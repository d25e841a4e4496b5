#include "lsp/positions.h"

#include "base/utf8.h"

namespace lexicomp {
namespace {

// Where a walk over a line's characters stands: its byte, its UTF-16 column, the characters
// passed.
struct Walked {
  size_t at = 0;
  int64_t column = 0;
  int64_t characters = 0;
};

// Walk `line` from its start, a character at a time, until `done(walked)` or its end. A byte
// that starts no character is one unit, as the replacement character that stands for it.
template <typename Done>
Walked walk(std::string_view line, Done done) {
  Walked w;
  while (w.at < line.size() && !done(w)) {
    CodePoint c = decode_utf8(line.substr(w.at));
    w.at += c.length == 0 ? 1 : c.length;
    w.column += c.length != 0 && c.value > 0xFFFF ? 2 : 1;
    ++w.characters;
  }
  return w;
}

}  // namespace

size_t byte_of_column(std::string_view line, int64_t units) {
  return walk(line, [&](const Walked& w) { return w.column >= units; }).at;
}

int64_t column_of_byte(std::string_view line, size_t byte) {
  return walk(line, [&](const Walked& w) { return w.at >= byte; }).column;
}

int64_t column_of_character(std::string_view line, int64_t characters) {
  return walk(line, [&](const Walked& w) { return w.characters >= characters; }).column;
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
