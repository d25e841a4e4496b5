#include "base/game_charset.h"

#include <array>
#include <cstdio>

#include "base/utf8.h"

namespace lexicomp {
namespace {

// Every byte's UTF-8, built once: a status page or a run's diagnostics look up each byte.
struct CharacterTable {
  // The longest entry, the euro sign, takes three bytes. Lengths are kept apart in `sizes`, where
  // 0 marks a code.
  std::array<char, 4> bytes[256];
  uint8_t sizes[256];
};

constexpr CharacterTable CHARACTERS = [] {
  CharacterTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    auto& out = table.bytes[byte];
    if (is_game_code(static_cast<unsigned char>(byte))) {
      table.sizes[byte] = 0;
    } else if (byte == 0xA4) {
      out = {'\xE2', '\x82', '\xAC', 0};
      table.sizes[byte] = 3;
    } else if (byte < 0x80) {
      out[0] = static_cast<char>(byte);
      table.sizes[byte] = 1;
    } else {
      // Two bytes reach all of Latin-1's upper half: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
      // 0x29).
      out[0] = static_cast<char>(0xC0 | (byte >> 6));
      out[1] = static_cast<char>(0x80 | (byte & 0x3F));
      table.sizes[byte] = 2;
    }
  }
  return table;
}();

struct StandIn {
  char32_t code_point;
  std::string_view bytes;
  std::string_view shown;
};

// The typographic characters that editors and word processors put in for ASCII ones.
constexpr StandIn STAND_INS[] = {
    {U'\u2007', "\xA0", "a no-break space"},  // figure space
    {U'\u2010', "-", "-"},
    {U'\u2011', "-", "-"},  // non-breaking hyphen
    {U'\u2012', "-", "-"},
    {U'\u2013', "-", "-"},
    {U'\u2014', "-", "-"},
    {U'\u2015', "-", "-"},
    {U'\u2018', "'", "'"},
    {U'\u2019', "'", "'"},
    {U'\u201A', "'", "'"},
    {U'\u201B', "'", "'"},
    {U'\u201C', "\"", "\""},
    {U'\u201D', "\"", "\""},
    {U'\u201E', "\"", "\""},
    {U'\u201F', "\"", "\""},
    {U'\u2026', "...", "..."},
    {U'\u202F', "\xA0", "a no-break space"},  // narrow no-break space
    {U'\u2212', "-", "-"},                    // minus sign
};

const StandIn* find_stand_in(char32_t code_point) {
  for (const StandIn& s : STAND_INS) {
    if (s.code_point == code_point) return &s;
  }
  return nullptr;
}

// The byte of the set for a character it has, or -1.
int own_byte(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (code_point == U'\u20AC') return 0xA4;
  // U+00A4 is refused because its byte means the euro sign here, and U+0080 to U+009F because
  // those bytes are codes.
  if (code_point >= 0xA0 && code_point <= 0xFF && code_point != 0xA4) {
    return static_cast<int>(code_point);
  }
  return -1;
}

// Characters that a terminal would not show, or would act on: controls, format characters
// (the bidirectional overrides among them), separators other than the space, and the like.
bool is_invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE0FFF) || c == 0x180E || c == 0x115F || c == 0x1160 ||
         c == 0x3164 || c == 0xFFA0 || c == 0x034F;
}

}  // namespace

std::string_view game_character(unsigned char byte) {
  // The view points into the constant table, so it stays valid for the whole run.
  return {CHARACTERS.bytes[byte].data(), CHARACTERS.sizes[byte]};
}

void append_game_text_as_utf8(std::string& out, std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A run of printable ASCII, most of a text, at once.
    size_t end = i;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) < 0x7F) {
      ++end;
    }
    out.append(bytes.data() + i, end - i);
    // Past this check `end` is at a byte that is not printable ASCII, which is handled alone; the
    // loop's own step then moves beyond it.
    if (end == bytes.size()) break;
    i = end;
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (is_game_code(byte)) {
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    } else {
      out += game_character(byte);
    }
  }
}

std::string game_text_as_utf8(std::string_view bytes) {
  std::string out;
  append_game_text_as_utf8(out, bytes);
  return out;
}

bool is_printable_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    CodePoint c = decode_utf8(bytes.substr(i));
    // A length of 0 means no valid sequence starts here. Leaving at once also keeps the loop from
    // standing still.
    if (c.length == 0 || c.value < 0x20 || (c.value >= 0x7F && c.value < 0xA0)) return false;
    i += c.length;
  }
  return true;
}

std::string file_name_as_utf8(std::string_view name) {
  return is_printable_utf8(name) ? std::string(name) : game_text_as_utf8(name);
}

GameTextFromUtf8 game_text_from_utf8(std::string_view utf8, bool latin1_view) {
  GameTextFromUtf8 result;
  // Enough for the whole result: no character takes more bytes in the set than in UTF-8. Even the
  // ellipsis turns three bytes into three dots.
  result.bytes.reserve(utf8.size());
  int32_t line = 1;
  int32_t column = 1;
  for (size_t at = 0; at < utf8.size(); ++column) {
    // ASCII and the two-byte sequences of the set's own letters, most of a text, directly.
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // A line end is left to the general path below, which counts lines.
    if (lead < 0x80 && lead != '\n') {
      result.bytes += static_cast<char>(lead);
      ++at;
      continue;
    }
    if ((lead == 0xC2 || lead == 0xC3) && at + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[at + 1]);
      // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. Results below 0xA0 and 0xA4 itself fall through,
      // since those characters are not the set's own.
      const int byte = ((lead & 0x03) << 6) | (next & 0x3F);
      if ((next & 0xC0) == 0x80 && byte >= 0xA0 && byte != 0xA4) {
        result.bytes += static_cast<char>(byte);
        at += 2;
        continue;
      }
    }
    const CodePoint c = decode_utf8(utf8.substr(at));
    if (c.length == 0) {
      // What was converted so far is dropped, so a caller never sees half a text.
      result = GameTextFromUtf8{};
      result.utf8 = false;
      result.stray_line = line;
      result.stray_column = column;
      result.stray_byte = static_cast<unsigned char>(utf8[at]);
      return result;
    }
    at += c.length;
    if (c.value == '\n') {
      result.bytes += '\n';
      ++line;
      // The loop's step runs on `continue` too and makes this 1 for the next line's first
      // character.
      column = 0;
      continue;
    }
    if (int byte = own_byte(c.value); byte >= 0) {
      result.bytes += static_cast<char>(byte);
      continue;
    }
    // With the view, U+0085 becomes byte 0x85 again; without it, the character is listed as
    // foreign.
    if (latin1_view && ((c.value >= 0x80 && c.value < 0xA0) || c.value == 0xA4)) {
      result.bytes += static_cast<char>(c.value);
      continue;
    }
    ForeignCharacter foreign{line, column, c.value, {}, {}};
    if (const StandIn* s = find_stand_in(c.value)) {
      foreign.stand_in = s->bytes;
      foreign.stand_in_shown = s->shown;
      result.bytes += s->bytes;
    } else {
      ++result.without_stand_in;
    }
    result.foreign.push_back(foreign);
  }
  return result;
}

std::string describe_character(char32_t code_point) {
  char number[16];
  // At least four digits, more when needed: the longest, U+10FFFF, fits the buffer with room to
  // spare.
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code_point));
  if (is_invisible(code_point)) return std::string("the invisible character ") + number;
  std::string out = "'";
  // Encoded by hand: the code point is a valid one, from a decoded sequence.
  if (code_point < 0x80) {
    return out + static_cast<char>(code_point) + "' (" + number + ")";
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  // The last six bits, common to all the longer forms. U+2713 has 0xE2 and 0x9C by now and gets
  // 0x93 here.
  out += static_cast<char>(0x80 | (code_point & 0x3F));
  return out + "' (" + number + ")";
}

}  // namespace lexicomp
