#include "source/pragmas.h"

#include <cstdlib>
#include <cstring>

#include "source/next_word.h"

namespace lexicomp {
namespace {

// The value behind `prefix` (which ends in its blank), or nullptr when `text` lacks it.
char* value_after(char* text, const char* prefix) {
  size_t length = std::strlen(prefix);
  return std::strncmp(text, prefix, length) == 0 ? text + length : nullptr;
}

// Cut words out of `value` into the next free fields, counting in `count`; a word past the
// last field is fatal.
template <size_t FieldCount, size_t FieldSize>
void fill_word_list(Diagnostics& diag, char* value, char (&fields)[FieldCount][FieldSize],
                    int32_t& count, const char* plural_noun) {
  while (char* word = next_word(value)) {
    if (count == static_cast<int32_t>(FieldCount)) {
      diag.report_fatal("Too many %s, max %d", plural_noun, static_cast<int>(FieldCount));
    }
    copy_bounded(fields[count], word, FieldSize);
    ++count;
  }
}

}  // namespace

void apply_pragma(Run& run, char* text) {
  LanguageProperties& lang = run.lang;
  Diagnostics& diag = run.diag;
  char* value = nullptr;
  // The first matching prefix decides; each includes its one trailing blank.
  auto is = [&](const char* prefix) { return (value = value_after(text, prefix)) != nullptr; };

  if (is("id ")) {
    // Unsigned with automatic base (0x.., 0.., decimal), as a C literal; no range check here.
    run.next_id = static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
  } else if (is("name ")) {
    copy_bounded(lang.lang_name, value, sizeof lang.lang_name);
  } else if (is("ownname ")) {
    copy_bounded(lang.own_name, value, sizeof lang.own_name);
  } else if (is("isocode ")) {
    copy_bounded(lang.iso_code, value, sizeof lang.iso_code);
  } else if (is("plural ")) {
    // Decimal only, and only the low 8 bits count: 0x1 reads as 0, 256 as 0.
    lang.plural_form = static_cast<uint8_t>(std::strtol(value, nullptr, 10));
    if (lang.plural_form >= 9) diag.report_fatal("Invalid pluralform %d", lang.plural_form);
  } else if (is("gender ")) {
    fill_word_list(diag, value, lang.genders, lang.gender_count, "genders");
  } else if (is("case ")) {
    fill_word_list(diag, value, lang.case_names, lang.case_count, "cases");
  } else {
    diag.report_fatal("unknown pragma '%s'", text);
  }
}

}  // namespace lexicomp
