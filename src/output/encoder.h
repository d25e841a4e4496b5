#pragma once

#include <cstdint>

#include "output/encoder_state.h"

namespace lexicomp {

// Append the low 8 bits of `value` to put_buffer; fatal "Put buffer too small" when full.
void append_byte(Encoder& encoder, int value);

// Append `size` bytes at once; fatal "Put buffer too small" when they do not all fit.
void append_bytes(Encoder& encoder, const char* bytes, size_t size);

// Append the encoding of `text`. Consumers are encoded as the command that current_signature
// holds at their position, so a translation gets its master's codes. A command the scanner
// rejects ends the encoding there (the error is already reported).
void encode_text(Encoder& encoder, const char* text);

// encode_text of a text parsed already; its refusal, if any, is reported where the encoding
// reaches it.
void encode_parsed(Encoder& encoder, const ParsedText& parsed);

// Append CODE_ARGUMENT_SWITCH and the argument offset of current_argument.
void switch_argument(Encoder& encoder);

// The first argument slot of `position`: the slots taken by the positions below it, an empty
// position counting one. Fatal "invalid argidx %d" outside 0..31.
int argument_offset(Encoder& encoder, int position);

// The same sum over `signature` for a position of 0..31, without the check.
int signature_offset(const CommandSignature& signature, int position);

// Emitters of the non-choice commands; `param` is the command's writable parameter text.
void emit_plain(Encoder& encoder, char* param, int32_t value);
void emit_extended(Encoder& encoder, char* param, int32_t value);
void emit_setx(Encoder& encoder, char* param, int32_t value);
void emit_setxy(Encoder& encoder, char* param, int32_t value);

}  // namespace lexicomp
