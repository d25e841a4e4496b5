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

void emit(Run& run, const CommandDef& command, char* param) {
  switch (command.emitter) {
    case EMIT_PLAIN:
      return emit_plain(run, param, command.value);
    case EMIT_EXTENDED:
      return emit_extended(run, param, command.value);
    case EMIT_SETX:
      return emit_setx(run, param, command.value);
    case EMIT_SETXY:
      return emit_setxy(run, param, command.value);
    case EMIT_PLURAL_CHOICE:
      return emit_plural_choice(run, param, command.value);
    case EMIT_GENDER_CHOICE:
      return emit_gender_choice(run, param, command.value);
  }
}

void warn_on_parameter(Run& run, const char* param) {
  if (*param != '\0') run.diag.report_warning("Ignoring trailing letters in command");
}

}  // namespace

void append_byte(Run& run, int value) {
  EncoderState& enc = run.enc;
  if (enc.put_length == PUT_BUFFER_SIZE) run.diag.report_fatal("Put buffer too small");
  enc.put_buffer[enc.put_length++] = static_cast<uint8_t>(value);
}

void append_bytes(Run& run, const char* bytes, size_t size) {
  EncoderState& enc = run.enc;
  if (size > static_cast<size_t>(PUT_BUFFER_SIZE - enc.put_length)) {
    run.diag.report_fatal("Put buffer too small");
  }
  if (size != 0) std::memcpy(enc.put_buffer + enc.put_length, bytes, size);
  enc.put_length += static_cast<int32_t>(size);
}

void encode_text(Run& run, const char* text) {
  encode_parsed(run, parse_text(run.lang, text, run.enc.scratch));
}

void encode_parsed(Run& run, const ParsedText& parsed) {
  EncoderState& enc = run.enc;
  enc.current_argument = 0;
  const char* text = parsed.text;
  uint32_t at = 0;
  // Plain bytes up to the next command go in as one piece.
  auto put_plain = [&](uint32_t length) { append_bytes(run, text + at, length); };
  // The emitters may cut their parameter up in place, so each gets a copy.
  char param[PARAM_BUFFER_SIZE];
  // Most commands are one code byte without a parameter, which needs no call.
  auto emit_as = [&](const CommandDef& row) {
    if (row.emitter == EMIT_PLAIN && param[0] == '\0') {
      append_byte(run, row.value);
    } else {
      emit(run, row, param);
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
      append_byte(run, CODE_CASE_SELECT);
      append_byte(run, written.case_index);
    }
    if (command.consumes <= 0) {
      // An argument number here was refused by the signature.
      emit_as(command);
      continue;
    }
    int32_t argument = written.argument;
    if (argument != -1 && argument != enc.current_argument) {
      enc.current_argument = argument;
      switch_argument(run);
    }
    int32_t position = enc.current_argument++;
    // A case text can run past the positions of its main text's signature.
    const CommandDef* master = position >= 0 && position < MAX_ARGUMENT_POSITIONS
                                   ? enc.current_signature.by_argument[position]
                                   : nullptr;
    if (master == nullptr) {
      run.diag.report_fatal("%s: No argument exists at position %d", enc.current_string, position);
    }
    emit_as(*master);
  }
  if (parsed.failure != NO_FAILURE) {
    // What comes before the refused command stays encoded; the rest of the text is dropped.
    put_plain(parsed.failure - at);
    report_parse_failure(run.diag, run.lang, parsed);
    return;
  }
  put_plain(static_cast<uint32_t>(std::strlen(text + at)));
}

void switch_argument(Run& run) {
  append_byte(run, CODE_ARGUMENT_SWITCH);
  append_byte(run, argument_offset(run, run.enc.current_argument));
}

int argument_offset(Run& run, int position) {
  if (position < 0 || position >= MAX_ARGUMENT_POSITIONS) {
    run.diag.report_fatal("invalid argidx %d", position);
  }
  return signature_offset(run.enc.current_signature, position);
}

int signature_offset(const CommandSignature& signature, int position) {
  int offset = 0;
  for (int i = 0; i < position; ++i) {
    const CommandDef* command = signature.by_argument[i];
    offset += command != nullptr ? command->consumes : 1;
  }
  return offset;
}

void emit_plain(Run& run, char* param, int32_t value) {
  warn_on_parameter(run, param);
  append_byte(run, value);
}

void emit_extended(Run& run, char* param, int32_t value) {
  warn_on_parameter(run, param);
  append_byte(run, CODE_EXTENDED);
  append_byte(run, value);
}

void emit_setx(Run& run, char* param, int32_t /*value*/) {
  char* end;
  long x = std::strtol(param, &end, 0);
  if (*end != '\0') run.diag.report_fatal("SetX param invalid");
  append_byte(run, CODE_SETX);
  append_byte(run, static_cast<int>(x & 0xFF));
}

void emit_setxy(Run& run, char* param, int32_t /*value*/) {
  char* end;
  long x = std::strtol(param, &end, 0);
  if (*end != ' ') run.diag.report_fatal("SetXY param invalid");
  long y = std::strtol(end + 1, &end, 0);
  if (*end != '\0') run.diag.report_fatal("SetXY param invalid");
  append_byte(run, CODE_SETXY);
  append_byte(run, static_cast<int>(x & 0xFF));
  append_byte(run, static_cast<int>(y & 0xFF));
}

}  // namespace lexicomp
