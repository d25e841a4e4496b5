#include "markup/signature.h"

#include "markup/scanner.h"

namespace lexicomp {

void extract_signature(Diagnostics& diag, const LanguageProperties& lang, CommandSignature& out,
                       const char* text) {
  // Entries from plain_count on are always clear, so only the used ones need clearing.
  for (uint32_t i = 0; i < out.plain_count; ++i) {
    out.plain[i].command = nullptr;
    out.plain[i].param.clear();
  }
  out.plain_count = 0;
  for (const CommandDef*& row : out.by_argument) row = nullptr;

  char param[PARAM_BUFFER_SIZE];
  int32_t argument = -1;
  int32_t case_index = -1;
  // A consumer without a number takes the position after the previous consumer's.
  int32_t position = 0;
  const char* cursor = text;
  while (const CommandDef* row = scan_command(diag, lang, cursor, param, argument, case_index)) {
    // Tested before UNCOUNTED, so {1:NBSP} is as wrong as {1:BLUE}.
    if (argument != -1 && row->consumes <= 0) {
      diag.report_fatal("Non consumer param can't have a paramindex");
    }
    if (row->consumes > 0) {
      if (argument != -1) position = argument;
      if (position < 0 || position >= MAX_ARGUMENT_POSITIONS) {
        diag.report_fatal("invalid param idx %d", position);
      }
      const CommandDef*& slot = out.by_argument[position];
      // The same consumer twice at one position is fine: both read the same argument.
      if (slot != nullptr && slot != row) diag.report_fatal("duplicate param idx %d", position);
      slot = row;
      ++position;
    } else if ((row->flags & UNCOUNTED) == 0) {
      if (out.plain_count == MAX_PLAIN_COMMANDS) {
        diag.report_fatal("too many commands in string, max %d",
                          static_cast<int>(MAX_PLAIN_COMMANDS));
      }
      PlainCommand& entry = out.plain[out.plain_count++];
      entry.command = row;
      entry.param = param;
    }
  }
}

}  // namespace lexicomp
