#pragma once

#include <cstdint>

#include "output/encoder_state.h"

namespace lexicomp {

// Words that {P ...} must list, by plural form.
inline constexpr uint8_t plural_form_counts[9] = {2, 1, 2, 3, 3, 3, 3, 3, 4};
inline constexpr int MAX_PLURAL_WORDS = 5;
inline constexpr int MAX_GENDER_WORDS = 8;

// Read an optional argument number at `cursor`: "n" sets `position`, "+n" or "-n" moves it.
// Without digits nothing changes (a '+' stays for the words) and the result is false.
bool parse_argument_number(char*& cursor, int32_t& position);

// Append a word count, each word's length, then the words' bytes without separators.
void emit_words(Encoder& encoder, char* const* words, int count);

// {P [n] word...}: one word per plural form, chosen by the argument at n (by default the one
// consumed last).
void emit_plural_choice(Encoder& encoder, char* param, int32_t value);

// {G=name} marks the text's gender; {G [n] word...} lists one word per gender, chosen by the
// gender of the argument at n (by default the next one).
void emit_gender_choice(Encoder& encoder, char* param, int32_t value);

}  // namespace lexicomp
