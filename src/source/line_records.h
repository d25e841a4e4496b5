#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "strings/string_table.h"

namespace lexicomp {

// One line of a language file as its scan leaves it: cut up in place, its content ending at a
// zero, and for a definition its name (at `line`) and case name each ending at a zero too.
// A line with a text is a definition; of the others, line[0] tells: '#', ' ', ';' and '\0'
// start comments, pragmas and blank lines, anything else a definition without its ':'.
struct ScannedLine {
  char* line = nullptr;
  const char* text = nullptr;          // behind a definition's ':'; nullptr for other lines
  const char* case_name = nullptr;     // behind the name's first '.', or nullptr
  size_t name_size = 0;                // strlen(line) of a definition
  uint64_t hash = 0;                   // the master's: index_hash of the name
  const StringEntry* entry = nullptr;  // a translation's: the master entry of that name
};

// Scans lines without the state of the run, so that pieces of a file can be scanned on
// several threads at once and handled in order afterwards. A translation's names are looked
// up here, in its master's table, which nothing changes meanwhile; a master's names are
// hashed only, as its table grows with the lines handled before them.
class LineScanner {
 public:
  // `master_table` null for a master file. `near` is where a translation's previous line was
  // found, which its next is mostly beside.
  LineScanner(const StringTable* master_table, const StringEntry* near)
      : table_(master_table), near_(near) {}
  // Scan the line at `p` (before `end`, where the buffer's zero stands) into `out`; returns
  // where the next line starts. `zero_free`: the bytes from `p` to `end` hold no zero, so that
  // every line's content runs to its line feed.
  char* scan(char* p, char* end, bool zero_free, ScannedLine& out);
  bool master() const { return table_ == nullptr; }

 private:
  const StringTable* table_;
  const StringEntry* near_;
};

// A ScannedLine kept until its turn, in offsets from the start of the buffer, which is less
// than 4 GiB long: a third of the pointers' size, as every line of a file gets one at once.
struct LineRecord {
  union {
    uint64_t hash;
    const StringEntry* entry;
  };
  uint32_t start;      // of the line
  uint32_t text;       // from `start`; 0 where the line has none
  uint32_t case_name;  // from `start`; 0 where the line has none
  uint32_t name_size;
};

// The length of a line's content of `size` bytes without its trailing carriage returns, line
// feeds and blanks. Tabs stay.
size_t trimmed_size(const char* line, size_t size);

// The largest buffer whose lines LineRecord can hold.
inline constexpr size_t MAX_RECORDED_BYTES = UINT32_MAX;

// `pieces` + 1 places from `begin` to `end`: the starts of the pieces, each at the start of
// a line, about equally long, then `end`. A line longer than a piece leaves the pieces it
// covers empty.
std::vector<char*> cut_at_line_ends(char* begin, char* end, size_t pieces);

// Scan the lines of [begin, end) of the buffer at `base` (lines that end before `end`, as a
// piece of cut_at_line_ends does, or at the buffer's zero) into `out`, one record a line.
void scan_piece(LineScanner& scanner, char* base, char* begin, char* end,
                std::vector<LineRecord>& out);

// The line `record` keeps, of the buffer at `base`.
ScannedLine scanned_line(const LineRecord& record, char* base, bool master);

}  // namespace lexicomp
