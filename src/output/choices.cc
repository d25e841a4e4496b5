#include "output/choices.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/count_of.h"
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

// A warning about a string that falls back to its master texts, at the string's master line
// whichever of its texts is being encoded: "'NAME' is untranslated. " and what was done.
void warn_at_string(Encoder& encoder, const std::string& what) {
  ScopedLocation at_string(encoder.diag, encoder.master_file, encoder.enc.current_string_line);
  encoder.diag.report_warning("'%s' is untranslated. %s", encoder.enc.current_string, what.c_str());
}

// Keep the first `expected` words, or repeat the last one up to that many.
int fit_words(char** words, int count, int expected) {
  for (; count < expected; ++count) words[count] = words[count - 1];
  return expected;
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
  if (!parse_argument_number(cursor, position)) position = enc.current_argument - 1;

  char* words[MAX_PLURAL_WORDS];
  int count = take_words(cursor, words, MAX_PLURAL_WORDS);
  if (count == 0) encoder.diag.report_fatal("%s: No plural words", enc.current_string);

  int expected = plural_form_counts[encoder.lang.plural_form];
  if (count != expected) {
    if (enc.strict_plural_count) {
      encoder.diag.report_fatal("%s: Invalid number of plural forms. Expecting %d, found %d.",
                                enc.current_string, expected, count);
    }
    warn_at_string(encoder, "Tweaking english string to allow compilation for plural forms");
    count = fit_words(words, count, expected);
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
    for (int i = 0; i < MAX_GENDERS; ++i) {
      if (std::strcmp(lang.genders[i], name) == 0) {
        append_byte(encoder, CODE_GENDER_PICK);
        append_byte(encoder, i);
        return;
      }
    }
    if (enc.strict_plural_count) encoder.diag.report_fatal("G argument '%s' invalid", name);
    // The master's gender of a text the language cannot name: the text goes without one.
    warn_at_string(encoder, std::string("Leaving out english gender '") + name +
                                "', which the language does not have");
    return;
  }

  int32_t position = enc.current_argument;
  char* cursor = param;
  parse_argument_number(cursor, position);
  char* words[MAX_GENDER_WORDS];
  int count = take_words(cursor, words, MAX_GENDER_WORDS);
  if (count != lang.gender_count) {
    if (enc.strict_plural_count || count == 0) {
      encoder.diag.report_fatal("Bad # of arguments for gender command");
    }
    if (lang.gender_count == 0) {
      // Every argument then has gender 0, so its word is all that can be shown.
      if (count > 1) {
        warn_at_string(
            encoder, "Keeping the first word of english gender list: the language has no genders");
      }
      count = 1;
    } else {
      warn_at_string(encoder, "Fitting english gender list of " + count_of(count, "word", "words") +
                                  " to the language's " +
                                  count_of(lang.gender_count, "gender", "genders"));
      count = fit_words(words, count, lang.gender_count);
    }
  }

  append_byte(encoder, CODE_EXTENDED);
  append_byte(encoder, EXT_GENDER_CHOICE);
  append_byte(encoder, argument_offset(encoder, position));
  emit_words(encoder, words, count);
}

}  // namespace lexicomp
