#pragma once

#include <cstdint>
#include <vector>

#include "markup/parsed_text.h"
#include "markup/signature.h"
#include "run/run.h"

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

// What records are encoded with: the language and messages of the run whose pack they belong
// to, and the encoder's own state, which is the pass's and never the run's.
struct Encoder {
  explicit Encoder(Run& run) : diag(run.diag), lang(run.lang), master_file(run.master->file) {}
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  Diagnostics& diag;
  const LanguageProperties& lang;
  const std::string& master_file;
  EncoderState enc;
};

}  // namespace lexicomp
