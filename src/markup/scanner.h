#pragma once

#include <cstddef>
#include <cstdint>

#include "markup/command_table.h"
#include "run/diagnostics.h"
#include "source/language_properties.h"

namespace lexicomp {

inline constexpr size_t MAX_PARAM_LENGTH = 249;
inline constexpr size_t PARAM_BUFFER_SIZE = 256;  // what every caller of scan_command provides

// The next brace command at or after `cursor` in a zero-terminated text. On a row, `cursor`
// moves past its closing brace and `param` (at least MAX_PARAM_LENGTH + 1 bytes) holds its
// zero-terminated parameter text. `argument` and `case_index` are -1 unless the command has
// them. nullptr means no command is left or an error was reported; `cursor` then stays put.
const CommandDef* scan_command(Diagnostics& diag, const LanguageProperties& lang,
                               const char*& cursor, char* param, int32_t& argument,
                               int32_t& case_index);

}  // namespace lexicomp
