#include "source/language_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/parallel_thresholds.h"
#include "base/worker_pool.h"
#include "lint/lint.h"
#include "source/line_records.h"
#include "source/master_rules.h"
#include "source/pragmas.h"
#include "source/translation_rules.h"

namespace lexicomp {
namespace {

// The definition of a scanned line that has a text, at `line`.
template <typename Line>
Definition split_definition(Run& run, const Line& scanned, char* line, bool master) {
  Definition out;
  out.name = line;
  out.name_size = scanned.name_size;
  out.case_name = scanned.case_name != 0 ? line + scanned.case_name : nullptr;
  out.text = line + scanned.text;
  out.index_position = NO_POSITION;
  if (master) {
    out.hash = scanned.hash;
    out.entry = find_string(run.master->table, line, scanned.hash, out.index_position);
    return out;
  }
  out.hash = 0;
  out.entry = scanned.entry;
  if (out.entry != nullptr) run.translation.last_found = out.entry;
  return out;
}

// What --lint looks at in a definition: its text, and the name a new master string adds to
// table/strings.h.
void lint_definition(Run& run, LintFileState& lint, const Definition& definition, bool master) {
  if (definition.case_name == nullptr) {
    if (master && definition.entry == nullptr) lint_master_name(run.diag, definition.name);
    lint_text(run.diag, lint, definition.name, definition.text);
    return;
  }
  std::string shown = std::string(definition.name) + "." + definition.case_name;
  lint_text(run.diag, lint, shown.c_str(), definition.text);
}

// --lint on a comment line that starts with ' ': warn when the rest reads as a definition, of
// a master name in a translation, of a name of a master name's shape in the master.
void lint_indented_line(Run& run, const char* line, bool master) {
  std::string_view with_case;
  std::string_view name = indented_definition_name(line, with_case);
  if (name.empty()) return;
  bool defines = master ? looks_like_string_name(name)
                        : find_string(run.master->table, std::string(name).c_str()) != nullptr;
  if (defines) lint_ignored_definition(run.diag, with_case);
}

// Handle one scanned line, of the buffer at `base`: a comment, a pragma or a definition.
// `lint` is the lint state of the file, null unless --lint.
template <typename Line>
void handle_line(Run& run, LintFileState* lint, const Line& scanned, char* base, bool master) {
  char* line = base + scanned.start;
  // A definition's name may be cut down to nothing: only lines without a text are told apart
  // by their first byte.
  if (scanned.text == 0) {
    switch (line[0]) {
      case '#':
        if (line[1] == '#' && line[2] != '#') apply_pragma(run, line + 2);
        return;
      case ' ':
        if (lint != nullptr) lint_indented_line(run, line, master);
        return;
      case ';':
      case '\0':
        return;
      default:
        run.diag.report_error("Line has no ':' delimiter");
        return;
    }
  }
  Definition definition = split_definition(run, scanned, line, master);
  if (lint != nullptr) lint_definition(run, *lint, definition, master);
  if (master) {
    apply_master_rules(run, definition);
  } else {
    apply_translation_rules(run, definition);
  }
}

// Handle the lines that `next()` gives in turn, each with the base its start counts from,
// until it gives none, counting them.
template <typename Next>
void handle_lines(Run& run, LintFileState* lint, bool master, Next next) {
  char* base = nullptr;
  for (;;) {
    // Kept going, a fatal problem ends only its line: the loop goes on behind it. The catch
    // stays out of the loop, which runs once per line.
    try {
      while (const auto* line = next(base)) {
        handle_line(run, lint, *line, base, master);
        ++run.diag.current_line;
      }
      return;
    } catch (const FatalError&) {
      if (!run.diag.keep_going) throw;
      ++run.diag.current_line;
    }
  }
}

// How many lines ahead of the one handled its name's place in the name index is fetched.
constexpr size_t PREFETCH_LINES = 8;

// How many pieces the lines of a file of `size` bytes are scanned in: one, scanned as the
// lines are handled, unless there are threads to share them and each gets enough.
size_t scan_pieces(const Run& run, size_t size) {
  if (run.workers == nullptr || size > MAX_RECORDED_BYTES) return 1;
  return std::min(static_cast<size_t>(std::max(run.threads, 1)), 1 + size / READ_BYTES_PER_PART);
}

// Handle the lines of `buffer` in place. A line ends after a line feed, whatever its length,
// and its content ends at its first zero byte, as a C string read from it would.
void read_lines(Run& run, TextBuffer& buffer, bool master) {
  LintFileState lint_state;
  LintFileState* lint = run.options->lint ? &lint_state : nullptr;
  const size_t first_unknown = run.translation.unknown_names.size();
  // The kept parses of a translation's texts take about half its size: room made at once.
  if (!master) run.translation.parsed.reserve(buffer.size());
  // A master's lines mostly take more than 32 bytes: the name index is sized for a name per 32
  // bytes at once, and doubles only for a file of shorter lines.
  if (master) reserve_strings(run.building->table, buffer.size() / 32);
  if (lint != nullptr) {
    std::string_view bytes(buffer.c_str(), buffer.size());
    lint_file_start(run.diag, bytes);
    lint_file_characters(run.diag, bytes);
  }
  run.diag.current_line = 1;
  char* base = buffer.data();
  char* end = base + buffer.size();
  const StringTable* names = master ? nullptr : &run.master->table;
  const size_t pieces = scan_pieces(run, buffer.size());
  if (pieces == 1) {
    LineScanner scanner(names, run.translation.last_found);
    // In a file without a zero byte (any but an odd one) every line's content runs to its
    // line feed, with no search for it.
    const bool zero_free = std::memchr(base, '\0', buffer.size()) == nullptr;
    char* p = base;
    ScannedLine line;
    handle_lines(run, lint, master, [&](char*& line_base) -> const ScannedLine* {
      if (p >= end) return nullptr;
      line_base = p;
      p = scanner.scan(p, p, end, zero_free, line);
      return &line;
    });
  } else {
    // Lines are found, cut up and their names hashed (a translation's looked up) on several
    // threads, and handled in order on this one from the first piece scanned on, each piece's
    // records let go of once handled.
    PieceRecords scans(base, end, pieces, names, run.translation.last_found);
    auto handle_pieces = [&] {
      size_t piece = 0;
      size_t at = 0;
      LineRecords* records = &scans.wait_for(0);
      handle_lines(run, lint, master, [&](char*& line_base) -> const LineRecord* {
        while (at == records->size()) {
          LineRecords().swap(*records);
          if (++piece == pieces) return nullptr;
          records = &scans.wait_for(piece);
          at = 0;
        }
        // The name index is read all over: each line waits for its position unless it was
        // asked for a few lines ahead.
        if (master && at + PREFETCH_LINES < records->size()) {
          prefetch_position(run.master->table, (*records)[at + PREFETCH_LINES].hash);
        }
        line_base = base;
        return &(*records)[at++];
      });
    };
    // The first part this thread takes handles the lines; the others, and the helpers' parts,
    // scan. Where the helpers took every part, the lines are handled once all are scanned.
    const std::thread::id self = std::this_thread::get_id();
    bool handled = false;
    run_parts_or_throw(run.workers, pieces, [&](size_t) {
      if (std::this_thread::get_id() == self && !handled) {
        handled = true;
        handle_pieces();
        return;
      }
      scans.scan_untaken();
    });
    if (!handled) handle_pieces();
  }
  if (lint != nullptr && !master) hint_near_names(run, first_unknown);
  if (lint != nullptr) lint_file_end(run.diag, *lint);
}

// The buffer that keeps a file's bytes for as long as the strings cut from it live.
TextBuffer& start_file(Run& run, const std::string& name, bool master) {
  run.diag.current_file = name;
  run.lang.gender_count = 0;
  if (master) {
    run.building->file = name;
    return run.building->table.text_buffers.emplace_back();
  }
  Translation& translation = run.translation;
  translation.file = name;
  // The master is read before any translation, and never changes after.
  if (translation.strings.empty()) translation.strings.size_for(run.master->table);
  return translation.text_buffers.emplace_back();
}

}  // namespace

void read_language_text(Run& run, const std::string& name, std::string_view text, bool master) {
  TextBuffer& buffer = start_file(run, name, master);
  buffer = TextBuffer(text);
  read_lines(run, buffer, master);
}

void read_language_file(Run& run, const std::string& path, bool master) {
  read_language_bytes(run, path, read_file_bytes(path), master);
}

void read_language_bytes(Run& run, const std::string& path, FileBytes bytes, bool master) {
  TextBuffer& buffer = start_file(run, path, master);
  if (!bytes.read) {
    // Nothing of the file was read, so there is no line to point at.
    run.diag.current_line = 0;
    run.diag.report_fatal("Cannot open file");
  }
  buffer = std::move(bytes.buffer);
  read_lines(run, buffer, master);
}

}  // namespace lexicomp
