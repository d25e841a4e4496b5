#pragma once

#include <cstdint>

#include "run/run.h"

namespace lexicomp {

// Append the low 8 bits of `value` to put_buffer; fatal "Put buffer too small" when full.
void append_byte(Run& run, int value);

// Append `size` bytes at once; fatal "Put buffer too small" when they do not all fit.
void append_bytes(Run& run, const char* bytes, size_t size);

// Append the encoding of `text`. Consumers are encoded as the command that current_signature
// holds at their position, so a translation gets its master's codes. A command the scanner
// rejects ends the encoding there (the error is already reported).
void encode_text(Run& run, const char* text);

// encode_text of a text parsed already; its refusal, if any, is reported where the encoding
// reaches it.
void encode_parsed(Run& run, const ParsedText& parsed);

// Append CODE_ARGUMENT_SWITCH and the argument offset of current_argument.
void switch_argument(Run& run);

// The first argument slot of `position`: the slots taken by the positions below it, an empty
// position counting one. Fatal "invalid argidx %d" outside 0..31.
int argument_offset(Run& run, int position);

// The same sum over `signature` for a position of 0..31, without the check.
int signature_offset(const CommandSignature& signature, int position);

// Emitters of the non-choice commands; `param` is the command's writable parameter text.
void emit_plain(Run& run, char* param, int32_t value);
void emit_extended(Run& run, char* param, int32_t value);
void emit_setx(Run& run, char* param, int32_t value);
void emit_setxy(Run& run, char* param, int32_t value);

}  // namespace lexicomp
