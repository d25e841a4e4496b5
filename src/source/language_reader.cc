#include "source/language_reader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "lint/lint.h"
#include "source/master_rules.h"
#include "source/pragmas.h"
#include "source/translation_rules.h"

namespace lexicomp {
namespace {

// Name, case name and text of a definition line; false (after the error) without a ':'.
bool split_definition(Run& run, char* line, bool master, Definition& out) {
  char* colon = std::strchr(line, ':');
  if (colon == nullptr) {
    run.diag.report_error("Line has no ':' delimiter");
    return false;
  }
  // Only the name's end is trimmed: a leading tab is part of the name.
  char* name_end = colon;
  while (name_end > line && (name_end[-1] == ' ' || name_end[-1] == '\t')) --name_end;
  *name_end = '\0';

  char* dot = std::strchr(line, '.');
  if (dot != nullptr) *dot = '\0';

  out.name = line;
  out.name_size = static_cast<size_t>((dot != nullptr ? dot : name_end) - line);
  const StringTable& table = run.master->table;
  out.hash = 0;
  out.entry = nullptr;
  out.index_position = NO_POSITION;
  // A translation's lines are looked for where the last one was found, first.
  if (!master) out.entry = find_string_near(table, run.translation.last_found, line, out.name_size);
  if (out.entry == nullptr) {
    out.hash = index_hash(line, out.name_size);
    out.entry = find_string(table, line, out.hash, out.index_position);
  }
  if (!master && out.entry != nullptr) run.translation.last_found = out.entry;
  out.case_name = dot != nullptr ? dot + 1 : nullptr;
  out.text = colon + 1;
  return true;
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

// Classify one trimmed, writable line as comment, pragma or definition and handle it.
// `lint` is the lint state of the file, null unless --lint.
void handle_line(Run& run, LintFileState* lint, char* line, bool master) {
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
      break;
  }
  Definition definition;
  if (!split_definition(run, line, master, definition)) return;
  if (lint != nullptr) lint_definition(run, *lint, definition, master);
  if (master) {
    apply_master_rules(run, definition);
  } else {
    apply_translation_rules(run, definition);
  }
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
  char* p = buffer.data();
  char* end = p + buffer.size();
  // Lines are cut up in place, but only inside themselves: in a file without a zero byte
  // (any but an odd one) every line's content runs to its line feed, with no search for it.
  const bool zero_free = std::memchr(p, '\0', buffer.size()) == nullptr;
  char* next = p;
  while (p < end) {
    // Kept going, a fatal problem ends only its line: the loop goes on behind it. The catch
    // stays out of the loop, which runs once per line.
    try {
      while (p < end) {
        char* line_feed = static_cast<char*>(std::memchr(p, '\n', end - p));
        next = end;  // the string's own terminator ends a last line without a line feed
        if (line_feed != nullptr) {
          *line_feed = '\0';
          next = line_feed + 1;
        }
        trim_line_end(p, zero_free
                             ? static_cast<size_t>((line_feed != nullptr ? line_feed : end) - p)
                             : std::strlen(p));
        handle_line(run, lint, p, master);
        ++run.diag.current_line;
        p = next;
      }
    } catch (const FatalError&) {
      if (!run.diag.keep_going) throw;
      ++run.diag.current_line;
      p = next;
    }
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

void trim_line_end(char* line) { trim_line_end(line, std::strlen(line)); }

void trim_line_end(char* line, size_t length) {
  while (length > 0 &&
         (line[length - 1] == '\r' || line[length - 1] == '\n' || line[length - 1] == ' ')) {
    --length;
  }
  line[length] = '\0';
}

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
