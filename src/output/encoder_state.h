#pragma once

#include <cstdint>
#include <vector>

#include "markup/parsed_text.h"
#include "markup/signature.h"

namespace lexicomp {

inline constexpr int32_t PUT_BUFFER_SIZE = 4096;

// What the encoder works with while one string record is built.
struct EncoderState {
  uint8_t put_buffer[PUT_BUFFER_SIZE];
  int32_t put_length = 0;
  int32_t current_argument = 0;  // position the next consumer of the text takes
  // Of the master main text, whichever text is encoded; the pack writer keeps only its
  // consumers (by_argument), all that the encoder reads.
  CommandSignature current_signature;
  const char* current_string = "";   // name of the string, for messages
  int32_t current_string_line = 0;   // line of its master definition, for messages about it
  bool strict_plural_count = false;  // false only for a master text standing in for a translation
  // Commands of texts parsed for the record, where no pass has kept them: the master main
  // text's for the whole record, and the text being encoded.
  std::vector<ParsedCommand> master_scratch;
  std::vector<ParsedCommand> scratch;
};

}  // namespace lexicomp
