#include "markup/signature.h"

#include <algorithm>
#include <vector>

#include "base/thread_scratch.h"
#include "markup/scanner.h"

namespace lexicomp {
namespace {

// Most counted commands are colours without a parameter; clearing a string costs less than
// assigning it nothing.
void set_param(std::string& param, std::string_view text) {
  if (text.empty()) {
    param.clear();
  } else {
    param.assign(text);
  }
}
void set_param(std::string_view& param, std::string_view text) { param = text; }

// The signature of `parsed` into `out`; without KeepPlain the counted plain commands are only
// counted, for the check of their number, and out's plain list stays empty.
template <bool KeepPlain, typename Signature>
void collect(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
             Signature& out) {
  // Entries from plain_count and position_end on are always clear, so only the used ones
  // need clearing.
  for (uint32_t i = 0; i < out.plain_count; ++i) {
    out.plain[i].command = nullptr;
    set_param(out.plain[i].param, std::string_view());
  }
  out.plain_count = 0;
  // Most texts use a position or two: two stores cost less than the call a loop becomes.
  if (out.position_end <= 2) {
    out.by_argument[0] = nullptr;
    out.by_argument[1] = nullptr;
  } else {
    std::fill_n(out.by_argument, out.position_end, nullptr);
  }
  out.position_end = 0;

  // A consumer without a number takes the position after the previous consumer's.
  int32_t position = 0;
  uint32_t plain_count = 0;
  for (uint32_t i = 0; i < parsed.count; ++i) {
    const ParsedCommand& command = parsed.commands[i];
    const CommandDef& row = row_of(command);
    // Tested before UNCOUNTED, so {1:NBSP} is as wrong as {1:BLUE}.
    int32_t argument = command.argument;
    if (argument != -1 && row.consumes <= 0) {
      diag.report_fatal("Non consumer param can't have a paramindex");
    }
    if (row.consumes > 0) {
      if (argument != -1) position = argument;
      if (position < 0 || position >= MAX_ARGUMENT_POSITIONS) {
        diag.report_fatal("invalid param idx %d", position);
      }
      const CommandDef*& slot = out.by_argument[position];
      // The same consumer twice at one position is fine: both read the same argument.
      if (slot != nullptr && slot != &row) diag.report_fatal("duplicate param idx %d", position);
      slot = &row;
      ++position;
      if (position > out.position_end) out.position_end = position;
    } else if ((row.flags & UNCOUNTED) == 0) {
      if (plain_count == MAX_PLAIN_COMMANDS) {
        diag.report_fatal("too many commands in string, max %d",
                          static_cast<int>(MAX_PLAIN_COMMANDS));
      }
      if constexpr (KeepPlain) {
        auto& entry = out.plain[plain_count];
        entry.command = &row;
        set_param(entry.param, param_of(parsed, command));
        out.plain_count = plain_count + 1;
      }
      ++plain_count;
    }
  }
  report_parse_failure(diag, lang, parsed);
}

}  // namespace

void extract_signature(Diagnostics& diag, const LanguageProperties& lang, CommandSignature& out,
                       const char* text) {
  // Kept from call to call, as every caller extracts many; one per thread for --all.
  struct Commands;
  auto& commands = thread_scratch<std::vector<ParsedCommand>, Commands>();
  signature_of(diag, lang, parse_text(lang, text, commands), out);
}

void signature_of(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
                  CommandSignature& out) {
  collect<true>(diag, lang, parsed, out);
}

void signature_of(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
                  TextSignature& out) {
  collect<true>(diag, lang, parsed, out);
}

void consumers_of(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
                  CommandSignature& out) {
  collect<false>(diag, lang, parsed, out);
}

}  // namespace lexicomp
