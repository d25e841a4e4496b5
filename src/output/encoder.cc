#include "output/encoder.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "markup/parsed_text.h"
#include "markup/scanner.h"
#include "output/choices.h"
#include "output/codes.h"

namespace lexicomp {
namespace {

void emit(Encoder& encoder, const CommandDef& command, char* param) {
  switch (command.emitter) {
    case EMIT_PLAIN:
      return emit_plain(encoder, param, command.value);
    case EMIT_EXTENDED:
      return emit_extended(encoder, param, command.value);
    case EMIT_SETX:
      return emit_setx(encoder, param, command.value);
    case EMIT_SETXY:
      return emit_setxy(encoder, param, command.value);
    case EMIT_PLURAL_CHOICE:
      return emit_plural_choice(encoder, param, command.value);
    case EMIT_GENDER_CHOICE:
      return emit_gender_choice(encoder, param, command.value);
  }
}

void warn_on_parameter(Encoder& encoder, const char* param) {
  if (*param != '\0') encoder.diag.report_warning("Ignoring trailing letters in command");
}

}  // namespace

// A full buffer is a valid state; only the byte after it is fatal. The report throws, so the write
// below is not reached.
void append_byte(Encoder& encoder, int value) {
  EncoderState& enc = encoder.enc;
  if (enc.put_length == PUT_BUFFER_SIZE) encoder.diag.report_fatal("Put buffer too small");
  enc.put_buffer[enc.put_length++] = static_cast<uint8_t>(value);
}

void append_bytes(Encoder& encoder, const char* bytes, size_t size) {
  EncoderState& enc = encoder.enc;
  // Compared with the room left rather than as a sum, so a huge size cannot overflow. Nothing is
  // copied unless the whole piece fits.
  if (size > static_cast<size_t>(PUT_BUFFER_SIZE - enc.put_length)) {
    encoder.diag.report_fatal("Put buffer too small");
  }
  // memcpy must not get a null pointer even for zero bytes.
  if (size != 0) std::memcpy(enc.put_buffer + enc.put_length, bytes, size);
  enc.put_length += static_cast<int32_t>(size);
}

void encode_text(Encoder& encoder, const char* text) {
  encode_parsed(encoder, parse_text(encoder.lang, text, encoder.enc.scratch));
}

void encode_parsed(Encoder& encoder, const ParsedText& parsed) {
  EncoderState& enc = encoder.enc;
  enc.current_argument = 0;
  const char* text = parsed.text;
  uint32_t at = 0;
  // Plain bytes up to the next command go in as one piece.
  auto put_plain = [&](uint32_t length) { append_bytes(encoder, text + at, length); };
  // The emitters may cut their parameter up in place, so each gets a copy.
  char param[PARAM_BUFFER_SIZE];
  // Most commands are one code byte without a parameter, which needs no call.
  auto emit_as = [&](const CommandDef& row) {
    if (row.emitter == EMIT_PLAIN && param[0] == '\0') {
      append_byte(encoder, row.value);
    } else {
      emit(encoder, row, param);
    }
  };
  for (uint32_t i = 0; i < parsed.count; ++i) {
    const ParsedCommand& written = parsed.commands[i];
    put_plain(written.start - at);
    at = written.end;
    std::string_view param_text = param_of(parsed, written);
    if (!param_text.empty()) std::memcpy(param, param_text.data(), param_text.size());
    param[param_text.size()] = '\0';
    const CommandDef& command = row_of(written);

    // The case selection comes before any argument switch of the same command.
    if (written.case_index != -1) {
      append_byte(encoder, CODE_CASE_SELECT);
      append_byte(encoder, written.case_index);
    }
    if (command.consumes <= 0) {
      // An argument number here was refused by the signature.
      emit_as(command);
      continue;
    }
    int32_t argument = written.argument;
    if (argument != -1 && argument != enc.current_argument) {
      enc.current_argument = argument;
      switch_argument(encoder);
    }
    int32_t position = enc.current_argument++;
    // A case text can run past the positions of its main text's signature.
    const CommandDef* master = position >= 0 && position < MAX_ARGUMENT_POSITIONS
                                   ? enc.current_signature.by_argument[position]
                                   : nullptr;
    if (master == nullptr) {
      encoder.diag.report_fatal("%s: No argument exists at position %d", enc.current_string,
                                position);
    }
    emit_as(*master);
  }
  if (parsed.failure != NO_FAILURE) {
    // What comes before the refused command stays encoded; the rest of the text is dropped.
    put_plain(parsed.failure - at);
    // A run that keeps going has reported it where the text was read or hashed.
    if (!encoder.diag.keep_going) report_parse_failure(encoder.diag, encoder.lang, parsed);
    return;
  }
  put_plain(static_cast<uint32_t>(std::strlen(text + at)));
}

void switch_argument(Encoder& encoder) {
  append_byte(encoder, CODE_ARGUMENT_SWITCH);
  // The game gets a slot, not a position: with "{STRING2}{2:NUM}", position 2 is sent as 3.
  append_byte(encoder, argument_offset(encoder, encoder.enc.current_argument));
}

int argument_offset(Encoder& encoder, int position) {
  // This check keeps the loop of signature_offset inside by_argument.
  if (position < 0 || position >= MAX_ARGUMENT_POSITIONS) {
    encoder.diag.report_fatal("invalid argidx %d", position);
  }
  return signature_offset(encoder.enc.current_signature, position);
}

int signature_offset(const CommandSignature& signature, int position) {
  int offset = 0;
  for (int i = 0; i < position; ++i) {
    const CommandDef* command = signature.by_argument[i];
    // For "{STRING2}{2:NUM}", position 2 gives 2 for the first command plus 1 for the empty
    // position 1, so 3.
    offset += command != nullptr ? command->consumes : 1;
  }
  return offset;
}

void emit_plain(Encoder& encoder, char* param, int32_t value) {
  warn_on_parameter(encoder, param);
  append_byte(encoder, value);
}

void emit_extended(Encoder& encoder, char* param, int32_t value) {
  warn_on_parameter(encoder, param);
  append_byte(encoder, CODE_EXTENDED);
  append_byte(encoder, value);
}

void emit_setx(Encoder& encoder, char* param, int32_t /*value*/) {
  char* end;
  long x = std::strtol(param, &end, 0);
  // An empty parameter passes as 0, since strtol then stops where it began, at the terminator. A
  // trailing blank is refused.
  if (*end != '\0') encoder.diag.report_fatal("SetX param invalid");
  append_byte(encoder, CODE_SETX);
  // Larger numbers keep their low byte: 300 gives 2c and -1 gives ff.
  append_byte(encoder, static_cast<int>(x & 0xFF));
}

void emit_setxy(Encoder& encoder, char* param, int32_t /*value*/) {
  char* end;
  long x = std::strtol(param, &end, 0);
  // The separator must begin with a blank, not a tab or comma. Further blanks are skipped by the
  // second strtol, and "5 " reads y as 0.
  if (*end != ' ') encoder.diag.report_fatal("SetXY param invalid");
  long y = std::strtol(end + 1, &end, 0);
  if (*end != '\0') encoder.diag.report_fatal("SetXY param invalid");
  append_byte(encoder, CODE_SETXY);
  append_byte(encoder, static_cast<int>(x & 0xFF));
  append_byte(encoder, static_cast<int>(y & 0xFF));
}

}  // namespace lexicomp
