#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"

namespace lexicomp {

// What the lint has seen of the file being read; a fresh one per file.
struct LintFileState {
  int32_t utf8_texts = 0;       // texts that are valid UTF-8 and hold a multi-byte sequence
  int32_t first_utf8_line = 0;  // line of the first of them
};

// Warns, at line 1 whatever diag's current line is, when `file_bytes` (the whole file) starts
// with the UTF-8 byte-order mark EF BB BF. Call once per file.
void lint_file_start(Diagnostics& diag, std::string_view file_bytes);

// When `file_bytes` (the whole file, a leading byte-order mark left out) is UTF-8, warns at
// its line and column for each character the game's set lacks, saying what --to-latin1 does
// with it. A file that is not UTF-8 is 8-bit already. Call once per file.
void lint_file_characters(Diagnostics& diag, std::string_view file_bytes);

// Checks one zero-terminated text (main text or case variant) at diag's current line: counts
// it in `state` when it is UTF-8, and warns once for its first byte that the game reads as a
// code. `name` is shown in the message as given (a variant's caller may pass "NAME.case").
void lint_text(Diagnostics& diag, LintFileState& state, const char* name, const char* text);

// Warns once, at the line of the first UTF-8 text, when `state` counted any; diag's current
// line is left as it was. Call at the end of the file.
void lint_file_end(Diagnostics& diag, const LintFileState& state);

// Warns when the master name `name` cannot stand in table/strings.h's enumerations: not a C
// identifier, a C or C++ keyword, or one of the header's own names.
void lint_master_name(Diagnostics& diag, const char* name);

// Warns when `value` does not fit a field of `field_size` bytes (its zero included, so
// field_size must be at least 1) and is cut. `what` names the pragma ("##name").
void lint_cut_value(Diagnostics& diag, const char* what, const char* value, size_t field_size);

// For a line that starts with ' ' (a comment): the name a definition line would have after its
// leading blanks, as the reader cuts it (up to the first ':' without the blanks before it, and
// up to the first '.'), and in `with_case` the name with its case; empty when no ':' follows
// or the name would be empty.
std::string_view indented_definition_name(const char* line, std::string_view& with_case);

// Whether `name` has the shape of a master name: upper-case letters, digits and '_', with a
// '_', not starting with a digit; what tells a commented-out master line from prose.
bool looks_like_string_name(std::string_view name);

// Warns that the line, blank-led and so a comment, does not define `name` (as written, with its
// case).
void lint_ignored_definition(Diagnostics& diag, std::string_view name);

// Warns that the unknown name `name` is near the master name `nearest`.
void lint_near_name(Diagnostics& diag, const char* name, const char* nearest);

}  // namespace lexicomp
