/*
 * Cuts the bytes of a language buffer into line records, in place. LineScanner handles one line,
 * putting zero bytes behind its name, case and text and noting their offsets, with the name's hash
 * for a master or its master entry for a translation. PieceRecords shares a buffer among threads:
 * they draw piece numbers from one counter, and a flag per piece tells the reader that its records
 * are complete. Pieces meet only behind line feeds, so no two threads write to the same line.
 */
#include "source/line_records.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace lexicomp {
namespace {

// A line mostly takes more than this many bytes: a piece's records get room for a line per
// this many bytes at once, which they mostly never fill nor touch.
constexpr size_t RECORD_BYTES_GUESS = 32;

}  // namespace

// Anonymous pages come zero-filled and take memory only once touched, so a generous request costs
// little.
void* map_pages(size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

void unmap_pages(void* pages, size_t bytes) { munmap(pages, bytes); }

// Tabs stay: "a\t \r\n" is cut to "a\t".
size_t trimmed_size(const char* line, size_t size) {
  while (size > 0 && (line[size - 1] == '\r' || line[size - 1] == '\n' || line[size - 1] == ' ')) {
    --size;
  }
  return size;
}

std::string_view line_content(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  return line.substr(0, trimmed_size(line.data(), line.size()));
}

// Returns where the next line starts, or `end`. "STR_A.nom : x" gives name_size 5, case_name 6 and
// text 11, all counted from the line; only `start` counts from `base`.
template <typename Line>
char* LineScanner::scan(char* base, char* p, char* end, bool zero_free, Line& out) {
  using Offset = decltype(out.start);
  auto* line_feed = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  char* next = end;
  char* stop = end;
  if (line_feed != nullptr) {
    *line_feed = '\0';
    next = line_feed + 1;
    stop = line_feed;
  }
  // The line feed is already a zero byte, so strlen stays within the line. A last line without one
  // needs a zero byte at `end`, which the write below may also overwrite.
  const size_t size = trimmed_size(p, zero_free ? static_cast<size_t>(stop - p) : std::strlen(p));
  p[size] = '\0';
  out.start = static_cast<Offset>(p - base);
  out.text = 0;
  out.case_name = 0;
  out.name_size = 0;
  // Set for comment lines too, since the reader prefetches by the hash of whatever record lies
  // ahead.
  if (master()) {
    out.hash = 0;
  } else {
    out.entry = nullptr;
  }
  switch (p[0]) {
    case '#':
    case ' ':
    case ';':
    case '\0':
      return next;
    default:
      break;
  }
  char* colon = static_cast<char*>(std::memchr(p, ':', size));
  if (colon == nullptr) return next;
  // Only the name's end is trimmed: a leading tab is part of the name.
  char* name_end = colon;
  while (name_end > p && (name_end[-1] == ' ' || name_end[-1] == '\t')) --name_end;
  *name_end = '\0';
  char* dot = static_cast<char*>(std::memchr(p, '.', static_cast<size_t>(name_end - p)));
  if (dot != nullptr) {
    *dot = '\0';
    out.case_name = static_cast<Offset>(dot + 1 - p);
  }
  const size_t name_size = static_cast<size_t>((dot != nullptr ? dot : name_end) - p);
  out.name_size = static_cast<Offset>(name_size);
  out.text = static_cast<Offset>(colon + 1 - p);
  if (!master()) {
    out.entry = find_string_near(*table_, near_, p, name_size);
    if (out.entry != nullptr) {
      near_ = out.entry;
      return next;
    }
  }
  // The one call of index_hash here, which the compiler inlines while it is the only one.
  const uint64_t hash = index_hash(p, name_size);
  if (master()) {
    out.hash = hash;
    return next;
  }
  out.entry = find_string(*table_, p, hash);
  if (out.entry != nullptr) near_ = out.entry;
  return next;
}

// The body is visible only here, so both record types in use are instantiated here; callers
// elsewhere would not link otherwise.
template char* LineScanner::scan(char*, char*, char*, bool, LineRecord&);
template char* LineScanner::scan(char*, char*, char*, bool, ScannedLine&);

std::vector<char*> cut_at_line_ends(char* begin, char* end, size_t pieces) {
  std::vector<char*> cuts{begin};
  const size_t size = static_cast<size_t>(end - begin);
  for (size_t k = 1; k < pieces; ++k) {
    // Multiplying quotient and remainder apart avoids overflow of size * k: 11 bytes in 3 pieces
    // aim at 3 and 7. A long line can push a cut past the next aim; the max then leaves an empty
    // piece.
    char* at = std::max(begin + size / pieces * k + size % pieces * k / pieces, cuts.back());
    // A piece starts behind a line feed: the one before `at`, or the next one after it.
    if (at != begin && at != end && at[-1] != '\n') {
      auto* line_feed = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      at = line_feed != nullptr ? line_feed + 1 : end;
    }
    cuts.push_back(at);
  }
  cuts.push_back(end);
  return cuts;
}

void scan_piece(LineScanner& scanner, char* base, char* begin, char* end, LineRecords& out) {
  // Looked up before scanning, which writes zero bytes itself.
  const bool zero_free = std::memchr(begin, '\0', static_cast<size_t>(end - begin)) == nullptr;
  for (char* p = begin; p < end;) p = scanner.scan(base, p, end, zero_free, out.emplace_back());
}

PieceRecords::PieceRecords(char* base, char* end, size_t pieces, const StringTable* master_table,
                           const StringEntry* near)
    : base_(base),
      cuts_(cut_at_line_ends(base, end, pieces)),
      table_(master_table),
      near_(near),
      records_(pieces),
      failures_(pieces),
      scanned_(new std::atomic<bool>[pieces]()) {}

void PieceRecords::scan(size_t k) {
  try {
    LineScanner scanner(table_, k == 0 ? near_ : nullptr);
    records_[k].reserve(static_cast<size_t>(cuts_[k + 1] - cuts_[k]) / RECORD_BYTES_GUESS);
    scan_piece(scanner, base_, cuts_[k], cuts_[k + 1], records_[k]);
  } catch (...) {
    // Kept for wait_for to rethrow on the reading thread; the flag below is raised even so, or
    // that thread would wait forever.
    failures_[k] = std::current_exception();
  }
  // Release pairs with the acquire in wait_for, making the records and the failure visible there.
  scanned_[k].store(true, std::memory_order_release);
  scanned_[k].notify_all();
}

void PieceRecords::scan_untaken() {
  for (size_t k; (k = next_.fetch_add(1)) < pieces();) scan(k);
}

// Scans untaken pieces rather than idling, so it finishes even with no helper running. It sleeps
// only when every piece is taken, piece k by another thread.
LineRecords& PieceRecords::wait_for(size_t k) {
  while (!scanned_[k].load(std::memory_order_acquire)) {
    const size_t untaken = next_.fetch_add(1);
    if (untaken < pieces()) {
      scan(untaken);
    } else {
      scanned_[k].wait(false, std::memory_order_acquire);
    }
  }
  if (failures_[k]) std::rethrow_exception(failures_[k]);
  return records_[k];
}

}  // namespace lexicomp
