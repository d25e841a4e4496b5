#pragma once

#include <cstddef>
#include <cstdint>

namespace lexicomp {

// Which encoding operation a row uses; the string encoder maps each kind to its operation.
enum Emitter : uint8_t {
  EMIT_PLAIN,
  EMIT_EXTENDED,
  EMIT_SETX,
  EMIT_SETXY,
  EMIT_PLURAL_CHOICE,
  EMIT_GENDER_CHOICE,
};

// Row flags. UNCOUNTED rows stay out of signatures and the version hash, so a translation may
// use them freely; CASE_ALLOWED rows accept a ".case" suffix.
inline constexpr uint8_t UNCOUNTED = 1;
inline constexpr uint8_t CASE_ALLOWED = 2;

struct CommandDef {
  const char* name;  // as written between the braces, compared byte for byte
  Emitter emitter;
  int32_t value;    // the emitter writes its low 8 bits
  int8_t consumes;  // run-time argument slots taken; above 0 makes the row a consumer
  uint8_t flags;
};

inline constexpr size_t COMMAND_COUNT = 78;

// Every command the compiler knows. The row order is part of the pack format: the version
// hash mixes in row positions, so the table is append only: rows are never reordered or
// removed.
extern const CommandDef command_table[COMMAND_COUNT];

// The row whose name is exactly the `length` bytes at `start` (which need not be
// zero-terminated there), or nullptr. Reports nothing.
const CommandDef* lookup_command(const char* start, size_t length);

// The 0-based position of `row`, which must be a row of command_table.
size_t command_position(const CommandDef& row);

}  // namespace lexicomp
