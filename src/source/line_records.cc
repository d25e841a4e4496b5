#include "source/line_records.h"

#include <algorithm>
#include <cstring>

namespace lexicomp {
size_t trimmed_size(const char* line, size_t size) {
  while (size > 0 && (line[size - 1] == '\r' || line[size - 1] == '\n' || line[size - 1] == ' ')) {
    --size;
  }
  return size;
}

char* LineScanner::scan(char* p, char* end, bool zero_free, ScannedLine& out) {
  auto* line_feed = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  char* next = end;
  char* stop = end;
  if (line_feed != nullptr) {
    *line_feed = '\0';
    next = line_feed + 1;
    stop = line_feed;
  }
  const size_t size = trimmed_size(p, zero_free ? static_cast<size_t>(stop - p) : std::strlen(p));
  p[size] = '\0';
  out = ScannedLine{};
  out.line = p;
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
    out.case_name = dot + 1;
  }
  out.name_size = static_cast<size_t>((dot != nullptr ? dot : name_end) - p);
  out.text = colon + 1;
  if (table_ == nullptr) {
    out.hash = index_hash(p, out.name_size);
    return next;
  }
  out.entry = find_string_near(*table_, near_, p, out.name_size);
  if (out.entry == nullptr) out.entry = find_string(*table_, p, index_hash(p, out.name_size));
  if (out.entry != nullptr) near_ = out.entry;
  return next;
}

std::vector<char*> cut_at_line_ends(char* begin, char* end, size_t pieces) {
  std::vector<char*> cuts{begin};
  const size_t size = static_cast<size_t>(end - begin);
  for (size_t k = 1; k < pieces; ++k) {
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

void scan_piece(LineScanner& scanner, char* base, char* begin, char* end,
                std::vector<LineRecord>& out) {
  const bool zero_free = std::memchr(begin, '\0', static_cast<size_t>(end - begin)) == nullptr;
  ScannedLine line;
  for (char* p = begin; p < end;) {
    p = scanner.scan(p, end, zero_free, line);
    LineRecord& record = out.emplace_back();
    if (scanner.master()) {
      record.hash = line.hash;
    } else {
      record.entry = line.entry;
    }
    record.start = static_cast<uint32_t>(line.line - base);
    record.text = line.text != nullptr ? static_cast<uint32_t>(line.text - line.line) : 0;
    record.case_name =
        line.case_name != nullptr ? static_cast<uint32_t>(line.case_name - line.line) : 0;
    record.name_size = static_cast<uint32_t>(line.name_size);
  }
}

ScannedLine scanned_line(const LineRecord& record, char* base, bool master) {
  ScannedLine line;
  line.line = base + record.start;
  if (record.text != 0) line.text = line.line + record.text;
  if (record.case_name != 0) line.case_name = line.line + record.case_name;
  line.name_size = record.name_size;
  if (master) {
    line.hash = record.hash;
  } else {
    line.entry = record.entry;
  }
  return line;
}

}  // namespace lexicomp
