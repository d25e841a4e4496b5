/*
 * Turns one diagnostic into a single line of output, in plain text, as a JSON object or as a
 * GitHub workflow command. format_diagnostic sizes a fresh string and hands it to
 * append_diagnostic, which picks the layout by format and takes the level's wording from
 * level_word. JSON strings go through append_json_string, which checks UTF-8 as it copies, while
 * the GitHub form goes through append_github_escaped, which works byte by byte. The functions keep
 * no state between calls, and the append functions add to the caller's string without clearing it.
 */
#include "base/diagnostic_format.h"

#include <cstddef>

#include "base/utf8.h"

namespace lexicomp {
namespace {

const char* level_word(DiagnosticFormat format, DiagnosticLevel level) {
  switch (format) {
    case DiagnosticFormat::TEXT:
      return level == DiagnosticLevel::WARNING ? "Warning"
             : level == DiagnosticLevel::ERROR ? "Error"
                                               : "FATAL";
    case DiagnosticFormat::JSON:
      return level == DiagnosticLevel::WARNING ? "warning"
             : level == DiagnosticLevel::ERROR ? "error"
                                               : "fatal";
    case DiagnosticFormat::GITHUB:
      // Workflow commands have no fatal level; a fatal problem is an error that ended the run.
      return level == DiagnosticLevel::WARNING ? "warning" : "error";
  }
  // Every enumerator returns inside the switch, so this is reached only by a value outside the
  // enum.
  return "";
}

// Escaping '%' itself keeps the result reversible: a literal "%0A" in the text becomes "%250A" and
// so is not read back as a line break. With `property` set, ':' and ',' are escaped too, since
// they delimit properties and end the property list.
void append_github_escaped(std::string& out, std::string_view text, bool property) {
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  out += '"';
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t c = static_cast<uint8_t>(bytes[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\b') {
      out += "\\b";
    } else if (c == '\f') {
      out += "\\f";
    } else if (c < 0x20 || c == 0x7F) {
      // DEL is legal raw JSON, but escaped it cannot reach a terminal as a control.
      out += "\\u00";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else if (c >= 0x80) {
      // A length of 0 marks a byte that starts no valid sequence. For E2 82 'x', E2 is replaced
      // and only one byte is skipped, so 82 is tried afresh and replaced as well, and 'x' is kept.
      const size_t length = decode_utf8(bytes.substr(at)).length;
      if (length == 0) {
        // One U+FFFD per stray byte, so a reader can still count the bytes that were there.
        out += "\xEF\xBF\xBD";
      } else {
        out.append(bytes.substr(at, length));
        // A valid sequence is stepped over whole; `continue` skips the single-byte step at the
        // loop's end.
        at += length;
        continue;
      }
    } else {
      out += static_cast<char>(c);
    }
    ++at;
  }
  out += '"';
}

std::string format_diagnostic(DiagnosticFormat format, std::string_view path_prefix,
                              std::string_view file, int32_t line, DiagnosticLevel level,
                              std::string_view message, std::string_view language) {
  std::string out;
  // Room for the plain form at once; the escaped forms grow past it only for odd bytes.
  out.reserve(path_prefix.size() + file.size() + message.size() + language.size() + 64);
  append_diagnostic(out, format, path_prefix, file, line, level, message, language);
  return out;
}

void append_diagnostic(std::string& out, DiagnosticFormat format, std::string_view path_prefix,
                       std::string_view file, int32_t line, DiagnosticLevel level,
                       std::string_view message, std::string_view language) {
  switch (format) {
    case DiagnosticFormat::TEXT:
      // This form copies name and message byte for byte, with no escaping or UTF-8 check.
      out += file;
      out += ':';
      out += std::to_string(line);
      out += ": ";
      out += level_word(format, level);
      out += ": ";
      out += message;
      break;
    case DiagnosticFormat::JSON: {
      // Prefix and name are joined before escaping: a multi-byte character may span the two.
      std::string path(path_prefix);
      path += file;
      out += "{\"file\": ";
      append_json_string(out, path);
      out += ", \"line\": ";
      out += std::to_string(line);
      out += ", \"level\": \"";
      out += level_word(format, level);
      out += "\", \"message\": ";
      append_json_string(out, message);
      if (!language.empty()) {
        out += ", \"language\": ";
        append_json_string(out, language);
      }
      out += '}';
      break;
    }
    case DiagnosticFormat::GITHUB:
      out += "::";
      out += level_word(format, level);
      out += " file=";
      // Prefix and name can be escaped separately here, because no escape depends on a
      // neighbouring byte.
      append_github_escaped(out, path_prefix, true);
      append_github_escaped(out, file, true);
      // Only 0 is left out; a negative line is still written.
      if (line != 0) {
        out += ",line=";
        out += std::to_string(line);
      }
      if (!language.empty()) {
        out += ",title=";
        append_github_escaped(out, language, true);
      }
      out += "::";
      // After the closing "::" the rest is data, so ':' and ',' may stay raw, but line breaks must
      // be escaped to keep the command on one line.
      append_github_escaped(out, message, false);
      break;
  }
  out += '\n';
}

std::string github_escape_data(std::string_view text) {
  std::string out;
  append_github_escaped(out, text, false);
  return out;
}

std::string github_escape_property(std::string_view text) {
  std::string out;
  append_github_escaped(out, text, true);
  return out;
}

std::string github_notice(std::string_view path_prefix, std::string_view file,
                          std::string_view summary) {
  std::string out = "::notice file=";
  append_github_escaped(out, path_prefix, true);
  append_github_escaped(out, file, true);
  out += "::";
  append_github_escaped(out, summary, false);
  out += '\n';
  return out;
}

}  // namespace lexicomp
