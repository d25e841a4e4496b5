#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/diagnostics.h"
#include "markup/command_table.h"
#include "markup/language_properties.h"
#include "markup/parsed_text.h"

namespace lexicomp {

inline constexpr size_t MAX_PARAM_LENGTH = 249;
inline constexpr size_t PARAM_BUFFER_SIZE = 256;  // what every caller of scan_command provides

// Why the scanner refused a command; scan_command reports each as its message says.
enum class ScanFailure : uint8_t {
  NONE,
  MISSING_COLON,      // fatal "missing arg #"
  UNDEFINED_COMMAND,  // error "Undefined command '%.*s'" (the name)
  CASE_NOT_ALLOWED,   // fatal "Command '%s' can't have a case" (the row's name)
  INVALID_CASE_NAME,  // fatal "Invalid case-name '%.*s'" (the case name)
  MISSING_BRACE,      // error "Missing } from command '%s'" (from the name or parameter on)
  PARAM_TOO_LONG,     // fatal "param command too long"
};

// What the scanner read at one '{'. On a refusal the fields hold what was read before it.
struct ScannedCommand {
  const CommandDef* row = nullptr;  // nullptr when there is no command or it was refused
  const char* open = nullptr;       // the '{'; nullptr when the text holds no further one
  const char* end = nullptr;        // just past the closing brace
  const char* param = nullptr;      // the parameter text, not zero-terminated
  size_t param_length = 0;
  int32_t argument = -1;
  int32_t case_index = -1;
  ScanFailure failure = ScanFailure::NONE;
  const char* shown = nullptr;  // what the refusal's message quotes
  size_t shown_length = 0;      // of `shown` (MISSING_BRACE quotes up to the text's end)
};

// The next brace command at or after `cursor` in a zero-terminated text, reporting nothing:
// true with `out.row` set, or false when no '{' is left or the command is refused.
bool scan_next_command(const LanguageProperties& lang, const char* cursor, ScannedCommand& out);

// Every command of zero-terminated `text` up to the first one refused, and where that one
// begins, reporting nothing: what the walkers of the text read instead of scanning it again.
// The commands go to `storage` (cleared first), which the result points into.
ParsedText parse_text(const LanguageProperties& lang, const char* text,
                      std::vector<ParsedCommand>& storage);

// Report the refusal of `scanned` at the current file and line: the errors return, the fatal
// ones throw. Nothing for a command that was not refused.
void report_scan_failure(Diagnostics& diag, const ScannedCommand& scanned);

// The next brace command at or after `cursor` in a zero-terminated text. On a row, `cursor`
// moves past its closing brace and `param` (at least MAX_PARAM_LENGTH + 1 bytes) holds its
// zero-terminated parameter text. `argument` and `case_index` are -1 unless the command has
// them. nullptr means no command is left or an error was reported; `cursor` then stays put.
const CommandDef* scan_command(Diagnostics& diag, const LanguageProperties& lang,
                               const char*& cursor, char* param, int32_t& argument,
                               int32_t& case_index);

}  // namespace lexicomp
