/*
 * Writes text into the fixed-size fields and turns case names into 1-based numbers, leaving 0 for
 * find_case_name to make fatal.
 */
#include "markup/language_properties.h"

#include <cstring>

namespace lexicomp {

void copy_bounded(char* field, const char* source, size_t size) {
  // `size` must be at least 1, since 0 - 1 would wrap to the largest size_t.
  size_t length = strnlen(source, size - 1);
  std::memcpy(field, source, length);
  field[length] = '\0';
}

int32_t case_number(const LanguageProperties& lang, const char* name, size_t length) {
  // A field holds at most 15 bytes and its zero, so a longer name can match none.
  if (length < sizeof lang.case_names[0]) {
    for (int32_t i = 0; i < MAX_CASES; ++i) {
      const char* field = lang.case_names[i];
      // The zero check refuses prefixes: "no" equals the first two bytes of "nom", but field[2] is
      // 'm'.
      if (std::memcmp(field, name, length) == 0 && field[length] == '\0') return i + 1;
    }
  }
  return 0;
}

int32_t find_case_name(const LanguageProperties& lang, Diagnostics& diag, const char* name,
                       size_t length) {
  int32_t number = case_number(lang, name, length);
  if (number == 0) report_invalid_case_name(diag, name, length);
  return number;
}

void report_invalid_case_name(Diagnostics& diag, const char* name, size_t length) {
  diag.report_fatal("Invalid case-name '%.*s'", static_cast<int>(length), name);
}

}  // namespace lexicomp
