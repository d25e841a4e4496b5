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

}  // namespace lexicomp
