#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lexicomp {

// The protocol counts a position's character in UTF-16 units of the editor's text, which
// arrives as UTF-8.

// The byte offset within `line` (UTF-8, without its line end) of UTF-16 column `units`; a
// column past the end, or inside a character, is taken to the character's end or the line's.
size_t byte_of_column(std::string_view line, int64_t units);

// The UTF-16 column of byte offset `byte` within `line`.
int64_t column_of_byte(std::string_view line, size_t byte);

// The UTF-16 column of character `characters` (counted from 0) of `line`.
int64_t column_of_character(std::string_view line, int64_t characters);

// The offsets where each line of `text` starts; a text always has a first line.
std::vector<size_t> line_starts(std::string_view text);

// Line `line` of `text` without its line end; empty past the last line.
std::string_view line_of(std::string_view text, const std::vector<size_t>& starts, size_t line);

// The byte offset in `text` of a protocol position, taken to the text's end past it.
size_t offset_of(std::string_view text, const std::vector<size_t>& starts, int64_t line,
                 int64_t units);

}  // namespace lexicomp

namespace lexicomp {

// Whether UTF-16 column `units` lies past the end of `line`.
inline bool beyond_line(std::string_view line, int64_t units) {
  return units < 0 || units > column_of_byte(line, line.size());
}

}  // namespace lexicomp
