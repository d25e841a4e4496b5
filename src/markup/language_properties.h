#pragma once

#include <cstddef>
#include <cstdint>

#include "base/diagnostics.h"

namespace lexicomp {

inline constexpr int32_t MAX_GENDERS = 8;
inline constexpr int32_t MAX_CASES = 50;

// Language-wide settings from the pragmas. The fixed field sizes are those of the pack header
// and of the name lists; longer values are cut by copy_bounded.
struct LanguageProperties {
  char lang_name[32] = {};
  char own_name[32] = {};
  char iso_code[16] = {};
  uint8_t plural_form = 0;
  char genders[MAX_GENDERS][8] = {};
  int32_t gender_count = 0;  // filled since the start of the current file
  char case_names[MAX_CASES][16] = {};
  int32_t case_count = 0;  // filled in the whole run
};

// Copy at most size - 1 bytes of `source` into `field` and end with a zero byte. Longer texts
// are cut silently; bytes behind the zero keep what they held.
void copy_bounded(char* field, const char* source, size_t size);

// The 1-based number of the case whose name is exactly `length` bytes at `name` (which need
// not be zero-terminated there), or 0 when none has it. All 50 fields are compared, so an
// empty name matches the first unused one. Reports nothing.
int32_t case_number(const LanguageProperties& lang, const char* name, size_t length);

// case_number, but fatal "Invalid case-name" when no case has the name.
int32_t find_case_name(const LanguageProperties& lang, Diagnostics& diag, const char* name,
                       size_t length);

// The fatal report of a case name that no case has.
[[noreturn]] void report_invalid_case_name(Diagnostics& diag, const char* name, size_t length);

}  // namespace lexicomp
