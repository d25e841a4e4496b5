#pragma once

#include <cstdint>
#include <string>

#include "markup/command_table.h"
#include "run/diagnostics.h"
#include "source/language_properties.h"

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
};

// Clear `out` and fill it from the commands of `text`, validating argument numbers and
// positions (fatal on a bad one). A scanner error ends the walk, keeping what came before.
void extract_signature(Diagnostics& diag, const LanguageProperties& lang, CommandSignature& out,
                       const char* text);

}  // namespace lexicomp
