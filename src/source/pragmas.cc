#include "source/pragmas.h"

#include <cstdlib>
#include <cstring>

#include "lint/lint.h"
#include "source/next_word.h"

namespace lexicomp {
namespace {

// The value behind `prefix` (which ends in its blank), or nullptr when `text` lacks it.
char* value_after(char* text, const char* prefix) {
  size_t length = std::strlen(prefix);
  return std::strncmp(text, prefix, length) == 0 ? text + length : nullptr;
}

// Cut words out of `value` into the next free fields, counting in `count`; a word past the
// last field is fatal, and a run that goes on past it has the fields as they were before.
template <size_t FieldCount, size_t FieldSize>
void fill_word_list(Run& run, char* value, char (&fields)[FieldCount][FieldSize], int32_t& count,
                    const char* plural_noun, const char* pragma) {
  // Fields keep the texts of earlier pragmas (of the master, too) until they are written.
  const int32_t count_before = count;
  char before[FieldCount][FieldSize];
  std::memcpy(before, fields, sizeof before);
  while (char* word = next_word(value)) {
    if (count == static_cast<int32_t>(FieldCount)) {
      std::memcpy(fields, before, sizeof before);
      count = count_before;
      run.diag.report_fatal("Too many %s, max %d", plural_noun, static_cast<int>(FieldCount));
    }
    if (run.options->lint) lint_cut_value(run.diag, pragma, word, FieldSize);
    copy_bounded(fields[count], word, FieldSize);
    ++count;
  }
}

template <size_t Size>
void set_field(Run& run, const char* pragma, char (&field)[Size], const char* value) {
  if (run.options->lint) lint_cut_value(run.diag, pragma, value, Size);
  copy_bounded(field, value, Size);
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
    uint32_t id = static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
    // A translation's id pragma moves nothing: its strings take the master's ids.
    if (run.building != nullptr) run.building->next_id = id;
  } else if (is("name ")) {
    set_field(run, "##name", lang.lang_name, value);
  } else if (is("ownname ")) {
    set_field(run, "##ownname", lang.own_name, value);
  } else if (is("isocode ")) {
    set_field(run, "##isocode", lang.iso_code, value);
  } else if (is("plural ")) {
    // Decimal only, and only the low 8 bits count: 0x1 reads as 0, 256 as 0.
    auto form = static_cast<uint8_t>(std::strtol(value, nullptr, 10));
    if (form >= 9) diag.report_fatal("Invalid pluralform %d", form);
    lang.plural_form = form;
  } else if (is("gender ")) {
    fill_word_list(run, value, lang.genders, lang.gender_count, "genders", "##gender");
  } else if (is("case ")) {
    fill_word_list(run, value, lang.case_names, lang.case_count, "cases", "##case");
  } else {
    diag.report_fatal("unknown pragma '%s'", text);
  }
}

}  // namespace lexicomp
