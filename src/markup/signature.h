#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "markup/command_table.h"
#include "markup/language_properties.h"
#include "markup/parsed_text.h"

namespace lexicomp {

inline constexpr int32_t MAX_ARGUMENT_POSITIONS = 32;
inline constexpr uint32_t MAX_PLAIN_COMMANDS = 32;

// A counted non-consuming command and its parameter text.
struct PlainCommand {
  const CommandDef* command = nullptr;
  std::string param;
};

// The commands a text uses: consumers by argument position (a position per consumer, however
// many slots it takes), the other counted commands in text order.
struct CommandSignature {
  uint32_t plain_count = 0;
  PlainCommand plain[MAX_PLAIN_COMMANDS];
  const CommandDef* by_argument[MAX_ARGUMENT_POSITIONS] = {};
  int32_t position_end = 0;  // by_argument holds nothing from here on
};

// The same with the parameter texts left where they stand in the text, for comparing
// signatures without copying them.
struct TextSignature {
  struct Plain {
    const CommandDef* command = nullptr;
    std::string_view param;
  };
  uint32_t plain_count = 0;
  Plain plain[MAX_PLAIN_COMMANDS];
  const CommandDef* by_argument[MAX_ARGUMENT_POSITIONS] = {};
  int32_t position_end = 0;  // by_argument holds nothing from here on
};

// Clear `out` and fill it from the commands of `text`, validating argument numbers and
// positions (fatal on a bad one). A scanner error ends the walk, keeping what came before.
void extract_signature(Diagnostics& diag, const LanguageProperties& lang, CommandSignature& out,
                       const char* text);

// extract_signature of a parsed text: the checks run over its commands, then the refusal that
// ended its parse is reported, as a walk of the text meets them.
void signature_of(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
                  CommandSignature& out);
void signature_of(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
                  TextSignature& out);

// signature_of with every check and report, but only the consumers kept (by_argument): all
// that encoding by the signature reads. The plain list of `out` is left empty.
void consumers_of(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed,
                  CommandSignature& out);

}  // namespace lexicomp
