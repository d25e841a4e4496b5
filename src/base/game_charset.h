#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexicomp {

// The game's 8-bit character set: Latin-1, except that 0xA4 is the euro sign. The bytes below
// 0x20 and from 0x7F to 0x9F are the game's codes (or NUL and DEL), not characters.
constexpr bool is_game_code(unsigned char byte) {
  return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

// The UTF-8 of the character `byte` stands for; empty for a code.
std::string_view game_character(unsigned char byte);

// `bytes` of the game's set in UTF-8, each code as the visible escape "\xNN" (hex in capitals).
void append_game_text_as_utf8(std::string& out, std::string_view bytes);
std::string game_text_as_utf8(std::string_view bytes);

// Whether `bytes` is UTF-8 without control characters: what a file name in a UTF-8 locale is.
bool is_printable_utf8(std::string_view bytes);

// A file name is the system's, not the game's: as it is when printable UTF-8, else read byte by
// byte as the game's set like everything else.
std::string file_name_as_utf8(std::string_view name);

// A character of a UTF-8 text that the game's set has no byte for: its place (line and column
// from 1, the column in characters) and the stand-in written for it, empty when there is none.
struct ForeignCharacter {
  int32_t line = 0;
  int32_t column = 0;
  char32_t code_point = 0;
  std::string_view stand_in;
  std::string_view stand_in_shown;  // how a message names the stand-in
};

// A UTF-8 text taken into the game's set.
struct GameTextFromUtf8 {
  // False when the text is not UTF-8; then only the place of its first stray byte is set.
  bool utf8 = true;
  int32_t stray_line = 0;
  int32_t stray_column = 0;
  unsigned char stray_byte = 0;
  std::string bytes;  // each character's byte or stand-in; a foreign one without is left out
  std::vector<ForeignCharacter> foreign;  // in text order
  int32_t without_stand_in = 0;           // the characters of `foreign` that have none
};

// `utf8` in the game's set: ASCII as it is, each other character the set has as its byte (€ as
// 0xA4), the typographic characters it lacks as their stand-ins; every other character is
// listed in `foreign` without one. A byte-order mark is a character like any other here.
// `latin1_view`: the text is what an editor that reads the file as Latin-1 shows of its bytes,
// so the characters U+0080-U+009F and U+00A4 are the bytes it read them from (the game's codes
// and its euro sign); the editor writes them back so.
GameTextFromUtf8 game_text_from_utf8(std::string_view utf8, bool latin1_view = false);

// How a message names a character: "'’' (U+2019)", or "the invisible character U+200B" for one
// that a terminal would not show or would act on.
std::string describe_character(char32_t code_point);

}  // namespace lexicomp
