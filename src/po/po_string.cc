/*
 * Converts between plain text and the quoted strings of PO files, in both directions. The escaper
 * serves the field writer, which first works out whether keyword and text fit on one line and
 * otherwise escapes the whole text and cuts it into lines. The decoder takes one string body at a
 * time and understands each escape the escaper writes, so written text reads back unchanged. All
 * three append to `out` and leave what it already holds.
 */
#include "po/po_string.h"

#include <cstdio>

#include "base/hex_digit.h"
#include "base/thread_scratch.h"

namespace lexicomp {

void append_po_escaped(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes of UTF-8 from 0x80 up are not negative and taken for control
    // characters below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '\\' && c != '"' && c != 0x7F) continue;
    // `start` is the first byte not yet copied. For a"b the quote flushes a, and the b is left to
    // the append after the loop.
    out.append(text.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        char octal[5];
        // Always three digits, so a digit that follows stays separate: byte 1 before a 7 gives
        // \0017, which decodes as \001 and then 7.
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        out += octal;
      }
    }
  }
  out.append(text.data() + start, text.size() - start);
}

void append_po_field(std::string& out, std::string_view keyword, std::string_view text) {
  // Most texts fit on the keyword's line: their width is known without escaping them first.
  size_t line_width = keyword.size() + 3;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    // These widths must match what append_po_escaped writes, or a line could pass PO_WIDTH. The 3
    // above is the blank and two quotes, so msgid leaves 71 columns for its text.
    line_width += c == '\\' || c == '"' || c == '\n' || c == '\t' || c == '\r' ? 2
                  : c < 0x20 || c == 0x7F                                      ? 4
                                                                               : 1;
  }
  out += keyword;
  if (line_width <= PO_WIDTH) {
    out += " \"";
    append_po_escaped(out, text);
    out += "\"\n";
    return;
  }
  struct Escaped;
  std::string& escaped = thread_scratch<std::string, Escaped>();
  escaped.clear();
  append_po_escaped(escaped, text);
  out += " \"\"\n";
  // Lines of at most the width with their quotes, each broken after a blank where there is one.
  const size_t room = PO_WIDTH - 2;
  size_t start = 0;
  while (start < escaped.size()) {
    size_t end = start;
    size_t cut = std::string::npos;
    size_t used = 0;
    while (end < escaped.size()) {
      size_t step = 1;
      // An escape is never split, nor a character.
      if (escaped[end] == '\\') step = escaped[end + 1] >= '0' && escaped[end + 1] <= '7' ? 4 : 2;
      // Taken before the continuation bytes are added to `step`: ü moves on two bytes but uses one
      // column.
      const size_t width = step;
      while (end + step < escaped.size() &&
             (static_cast<unsigned char>(escaped[end + step]) & 0xC0) == 0x80) {
        ++step;
      }
      // At least one character or escape is taken per line, so the outer loop always advances.
      if (used + width > room && end > start) break;
      end += step;
      used += width;
      if (escaped[end - 1] == ' ') cut = end;
    }
    // Goes back to just after the last blank, unless the rest fits. Without a blank the line is
    // cut at the room: 100 letters give 77 and 23.
    if (end < escaped.size() && cut != std::string::npos && cut > start) end = cut;
    out += '"';
    out.append(escaped, start, end - start);
    out += "\"\n";
    start = end;
  }
}

// On a fault `out` keeps what was decoded before it. Each case leaves `i` on the last byte of its
// escape, and the loop's increment steps past it.
bool append_po_unescaped(std::string& out, std::string_view body, UnescapeFault& fault) {
  for (size_t i = 0; i < body.size(); ++i) {
    // The bytes up to the next escape as they are, at once.
    size_t plain = body.find('\\', i);
    if (plain == std::string_view::npos) plain = body.size();
    out.append(body.data() + i, plain - i);
    i = plain;
    if (i == body.size()) break;
    // Faults point at the backslash, counted from the start of `body`.
    size_t at = i;
    if (++i == body.size()) {
      fault = {at, "a backslash ends the string"};
      return false;
    }
    switch (body[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case '\'':
        out += '\'';
        break;
      case '?':
        out += '?';
        break;
      case 'x': {
        int value = 0;
        size_t digits = 0;
        // Takes two digits at most, so the value fits a byte: \x414 is A followed by a plain 4.
        while (i + 1 < body.size() && digits < 2 && hex_digit_value(body[i + 1]) >= 0) {
          value = value * 16 + hex_digit_value(body[++i]);
          ++digits;
        }
        if (digits == 0) {
          fault = {at, "'\\x' without a hexadecimal digit"};
          return false;
        }
        out += static_cast<char>(value);
        break;
      }
      default:
        if (body[i] >= '0' && body[i] <= '7') {
          int value = body[i] - '0';
          // The first digit is already in `value`: \101 gives (1 * 8 + 0) * 8 + 1 = 65. Three
          // digits can reach past a byte, as \400 does with 256, hence the check below.
          for (int k = 0; k < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7';
               ++k) {
            value = value * 8 + (body[++i] - '0');
          }
          if (value > 0xFF) {
            fault = {at, "an octal escape above \\377"};
            return false;
          }
          out += static_cast<char>(value);
          break;
        }
        fault = {at, std::string("unknown escape sequence '\\") + body[i] + "'"};
        // A control byte, or a single byte out of a longer UTF-8 character, would garble the
        // message, so it is shown as a number.
        if (static_cast<unsigned char>(body[i]) < 0x20 ||
            static_cast<unsigned char>(body[i]) >= 0x80) {
          char shown[64];
          std::snprintf(shown, sizeof shown, "unknown escape sequence: backslash and byte 0x%02X",
                        static_cast<unsigned char>(body[i]));
          fault.message = shown;
        }
        return false;
    }
  }
  return true;
}

}  // namespace lexicomp
