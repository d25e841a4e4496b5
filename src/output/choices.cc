/*
 * Encodes the plural and gender choice commands as a code, an argument offset and a counted word
 * list, or as a gender mark. Both emitters first take an optional argument number off the front of
 * the parameter, then cut the rest into words through the same cursor, so the number must be read
 * before the words. The word count is checked against the language before the first byte is
 * appended.
 */
#include "output/choices.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "output/codes.h"
#include "output/encoder.h"
#include "source/next_word.h"

namespace lexicomp {
namespace {

// Words past `most` stay unread at the cursor and are not counted, so six plural words count as
// five.
int take_words(char*& cursor, char** words, int most) {
  int count = 0;
  while (count < most) {
    char* word = next_word(cursor);
    if (word == nullptr) break;
    words[count++] = word;
  }
  return count;
}

}  // namespace

bool parse_argument_number(char*& cursor, int32_t& position) {
  char* p = cursor;
  while (*p == ' ' || *p == '\t') ++p;
  bool relative = *p == '+';
  if (relative) ++p;
  char* end;
  long number = std::strtol(p, &end, 0);
  if (end == p) return false;
  // Saturate rather than wrap, so a huge number can never land on a valid position. Numbers
  // are first held to a range where adding a position cannot overflow.
  constexpr long long LIMIT = 1LL << 40;
  long long bounded = number < -LIMIT ? -LIMIT : number > LIMIT ? LIMIT : number;
  // A minus sign is itself the relative mark: from position 2, "-2" gives 0, "+0" gives 2 and "0"
  // gives 0.
  long long moved = relative || number < 0 ? position + bounded : bounded;
  position = static_cast<int32_t>(moved < INT_MIN ? INT_MIN : moved > INT_MAX ? INT_MAX : moved);
  cursor = end;
  return true;
}

void emit_words(Encoder& encoder, char* const* words, int count) {
  append_byte(encoder, count);
  for (int i = 0; i < count; ++i) append_byte(encoder, static_cast<int>(std::strlen(words[i])));
  for (int i = 0; i < count; ++i) append_bytes(encoder, words[i], std::strlen(words[i]));
}

void emit_plural_choice(Encoder& encoder, char* param, int32_t /*value*/) {
  EncoderState& enc = encoder.enc;
  int32_t position = enc.current_argument;
  char* cursor = param;
  // current_argument is already the next position, so the one consumed last lies one below. Before
  // any consumer that is -1, which argument_offset refuses.
  if (!parse_argument_number(cursor, position)) position = enc.current_argument - 1;

  char* words[MAX_PLURAL_WORDS];
  int count = take_words(cursor, words, MAX_PLURAL_WORDS);
  // Must come before the fitting below, which repeats words[count - 1] and so needs at least one
  // word.
  if (count == 0) encoder.diag.report_fatal("%s: No plural words", enc.current_string);

  // Needs a plural_form of 0..8, the size of the table.
  int expected = plural_form_counts[encoder.lang.plural_form];
  if (count != expected) {
    if (enc.strict_plural_count) {
      encoder.diag.report_fatal("%s: Invalid number of plural forms. Expecting %d, found %d.",
                                enc.current_string, expected, count);
    }
    // About the string as a whole, whichever of its master texts is being encoded.
    {
      ScopedLocation at_string(encoder.diag, encoder.master_file, enc.current_string_line);
      encoder.diag.report_warning(
          "'%s' is untranslated. Tweaking english string to allow compilation for plural forms",
          enc.current_string);
    }
    // Keep the first words, or repeat the last one.
    for (; count < expected; ++count) words[count] = words[count - 1];
    // The loop only lengthens a list; this cuts one. Six words for four forms arrive here as five
    // and leave as four.
    count = expected;
  }

  append_byte(encoder, CODE_PLURAL_CHOICE);
  append_byte(encoder, argument_offset(encoder, position));
  emit_words(encoder, words, count);
}

void emit_gender_choice(Encoder& encoder, char* param, int32_t /*value*/) {
  EncoderState& enc = encoder.enc;
  const LanguageProperties& lang = encoder.lang;
  if (param[0] == '=') {
    // All eight fields count, declared in this file or not.
    const char* name = param + 1;
    // The comparison is exact, blanks included: "= m" looks for " m" and is refused.
    for (int i = 0; i < MAX_GENDERS; ++i) {
      if (std::strcmp(lang.genders[i], name) == 0) {
        append_byte(encoder, CODE_GENDER_PICK);
        append_byte(encoder, i);
        return;
      }
    }
    encoder.diag.report_fatal("G argument '%s' invalid", name);
  }

  int32_t position = enc.current_argument;
  char* cursor = param;
  // The result is not needed: without a number, position keeps its default, the next argument.
  parse_argument_number(cursor, position);
  char* words[MAX_GENDER_WORDS];
  int count = take_words(cursor, words, MAX_GENDER_WORDS);
  // Reading stops at eight words, so for a language of eight genders a ninth word goes unnoticed.
  if (count != lang.gender_count)
    encoder.diag.report_fatal("Bad # of arguments for gender command");

  append_byte(encoder, CODE_EXTENDED);
  append_byte(encoder, EXT_GENDER_CHOICE);
  append_byte(encoder, argument_offset(encoder, position));
  emit_words(encoder, words, count);
}

}  // namespace lexicomp
