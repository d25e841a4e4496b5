#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "strings/string_table.h"

namespace lexicomp {

// One line of a language file as its scan leaves it, cut up in place: its content ending at a
// zero, and for a definition its name (at `start`) and case name each ending at a zero too.
// Offsets count from the start of the line but `start`, which counts from a base the scan is
// given. A line with a text is a definition; of the others, the line's first byte tells:
// '#', ' ', ';' and '\0' start comments, pragmas and blank lines, anything else a definition
// without its ':'.
template <typename Offset>
struct LineOf {
  union {
    uint64_t hash;             // the master's: index_hash of the name
    const StringEntry* entry;  // a translation's: the master entry of that name, or nullptr
  };
  Offset start;
  Offset text;       // behind the definition's ':'; 0 where the line has none
  Offset case_name;  // behind the name's first '.'; 0 where the line has none
  Offset name_size;  // of a definition
};
// The record every line of a file gets at once, kept until its turn: small, for a buffer of
// less than 4 GiB.
using LineRecord = LineOf<uint32_t>;
// A line handled as soon as it is scanned, of any length.
using ScannedLine = LineOf<size_t>;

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
  // Scan the line at `p` (before `end`) into `out`, its start counted from `base`; returns
  // where the next line starts. The line ends at a line feed before `end`, or at a zero at
  // `end`. `zero_free`: the bytes from `p` to `end` hold no zero, so that every line's content
  // runs to its line feed.
  template <typename Line>
  char* scan(char* base, char* p, char* end, bool zero_free, Line& out);
  bool master() const { return table_ == nullptr; }

 private:
  const StringTable* table_;
  const StringEntry* near_;
};

// Pages of their own for `bytes`, zero until written; bad_alloc when the system gives none.
void* map_pages(size_t bytes);
void unmap_pages(void* pages, size_t bytes);

// Memory of its own pages for the records of a piece, given back to the system as soon as
// it is let go of: from malloc, the records of the master stayed resident through the run
// that went on to read a translation, 1.5 MB of its peak.
template <typename T>
struct OwnPages {
  using value_type = T;
  OwnPages() = default;
  template <typename U>
  OwnPages(const OwnPages<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(map_pages(count * sizeof(T))); }
  void deallocate(T* items, size_t count) { unmap_pages(items, count * sizeof(T)); }
  friend bool operator==(const OwnPages&, const OwnPages&) { return true; }
};

using LineRecords = std::vector<LineRecord, OwnPages<LineRecord>>;

// The length of a line's content of `size` bytes without its trailing carriage returns, line
// feeds and blanks. Tabs stay.
size_t trimmed_size(const char* line, size_t size);

// A line's content as the reader takes it: up to its first zero byte, then trimmed as above.
std::string_view line_content(std::string_view line);

// The largest buffer whose lines LineRecord can hold.
inline constexpr size_t MAX_RECORDED_BYTES = UINT32_MAX;

// `pieces` + 1 places from `begin` to `end`: the starts of the pieces, each at the start of
// a line, about equally long, then `end`. A line longer than a piece leaves the pieces it
// covers empty.
std::vector<char*> cut_at_line_ends(char* begin, char* end, size_t pieces);

// Scan the lines of [begin, end) of the buffer at `base` (lines that end before `end`, as a
// piece of cut_at_line_ends does, or at the buffer's zero) into `out`, one record a line.
void scan_piece(LineScanner& scanner, char* base, char* begin, char* end, LineRecords& out);

// The records of a file's pieces, each scanned by the first thread to take it: the helpers
// of the pass, or the pass that handles them in order when it comes to one no helper took,
// so that it never waits for a thread that has not come, and handles the first pieces while
// the others are scanned.
class PieceRecords {
 public:
  // The `pieces` pieces of the buffer from `base` to `end`, scanned against `master_table`
  // (null for a master file), the first from `near` on.
  PieceRecords(char* base, char* end, size_t pieces, const StringTable* master_table,
               const StringEntry* near);
  // Scan the pieces no thread has taken, until none is left.
  void scan_untaken();
  // The records of piece `k`, scanned here when no thread has taken it yet, else once its
  // scan is done; what the scan threw is thrown here.
  LineRecords& wait_for(size_t k);
  size_t pieces() const { return records_.size(); }

 private:
  void scan(size_t k);
  char* base_;
  std::vector<char*> cuts_;
  const StringTable* table_;
  const StringEntry* near_;
  std::vector<LineRecords> records_;
  std::vector<std::exception_ptr> failures_;
  std::unique_ptr<std::atomic<bool>[]> scanned_;
  std::atomic<size_t> next_{0};
};

}  // namespace lexicomp
