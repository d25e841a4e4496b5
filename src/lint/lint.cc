#include "lint/lint.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "base/game_charset.h"
#include "base/hex_digit.h"
#include "base/utf8.h"

namespace lexicomp {
namespace {

constexpr size_t NOWHERE = SIZE_MAX;

// One text's pass. Whether the text is UTF-8 is known only at its end, so the first code
// byte of each kind is remembered and the choice between them made then.
struct TextScan {
  const unsigned char* start;
  size_t first_low = NOWHERE;    // first 0x01-0x1F where the text is words
  size_t first_high = NOWHERE;   // first 0x80-0x9F where the text is words
  size_t first_multi = NOWHERE;  // first byte from 0x80, where a UTF-8 sequence would start
};

inline void scan_byte(TextScan& scan, const unsigned char* p, bool words) {
  unsigned char c = *p;
  if (c < 0x80) {
    if (c < 0x20 && words && scan.first_low == NOWHERE) scan.first_low = p - scan.start;
    return;
  }
  if (scan.first_multi == NOWHERE) scan.first_multi = p - scan.start;
  if (c < 0xA0 && words && scan.first_high == NOWHERE) scan.first_high = p - scan.start;
}

bool is_decimal_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(unsigned char c) { return hex_digit_value(static_cast<char>(c)) >= 0; }

// Where the words of a plural or gender choice start in the command at `open`, or nullptr
// when it is none. The argument number is skipped as the scanner's strtoul reads it, hex
// included; a blank then '=' makes a gender mark, as `{G=f}` is.
const unsigned char* choice_words(const unsigned char* open) {
  const unsigned char* name = open + 1;
  const unsigned char* p = name;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && is_hex_digit(p[2])) {
    p += 2;
    while (is_hex_digit(*p)) ++p;
  } else {
    while (is_decimal_digit(*p)) ++p;
  }
  if (p != name && *p == ':') name = p + 1;
  if ((name[0] != 'P' && name[0] != 'G') || name[1] != ' ') return nullptr;
  if (name[0] == 'G' && name[2] == '=') return nullptr;
  return name + 2;
}

const char* control_cause(unsigned char c) {
  switch (c) {
    case 0x09:
      return "a tab, which the game reads as a font change";
    case 0x80:
      return "a Windows-1252 euro sign; use {EURO}";
    case 0x85:
      return "a Windows-1252 ellipsis";
    case 0x91:
    case 0x92:
      return "a Windows-1252 curly single quote";
    case 0x93:
    case 0x94:
      return "a Windows-1252 curly double quote";
    case 0x96:
    case 0x97:
      return "a Windows-1252 dash";
    default:
      return c < 0x20 ? "a control character"
                      : "the file may be in Windows-1252 or UTF-8, not Latin-1";
  }
}

// Sorted bytewise for the binary search. C23 and C++20 together, since the header is
// compiled as either; C++'s alternative tokens are keywords to its lexer.
constexpr std::string_view KEYWORDS[] = {
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_BitInt",
    "_Bool",
    "_Complex",
    "_Decimal128",
    "_Decimal32",
    "_Decimal64",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Static_assert",
    "_Thread_local",
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char16_t",
    "char32_t",
    "char8_t",
    "class",
    "co_await",
    "co_return",
    "co_yield",
    "compl",
    "concept",
    "const",
    "const_cast",
    "consteval",
    "constexpr",
    "constinit",
    "continue",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "requires",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "typeof",
    "typeof_unqual",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
};
static_assert(std::size(KEYWORDS) == 109);
static_assert(std::is_sorted(std::begin(KEYWORDS), std::end(KEYWORDS)));

bool is_c_identifier(const char* name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (const char* p = name + 1; *p != '\0'; ++p) {
    if (!letter(*p) && !is_decimal_digit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// The warnings that name the characters of a UTF-8 file, or its UTF-8 name, are UTF-8 too.
class QuotingUtf8 {
 public:
  explicit QuotingUtf8(Diagnostics& diag) : diag_(diag), saved_(diag.quotes_utf8) {
    diag.quotes_utf8 = true;
  }
  ~QuotingUtf8() { diag_.quotes_utf8 = saved_; }
  QuotingUtf8(const QuotingUtf8&) = delete;
  QuotingUtf8& operator=(const QuotingUtf8&) = delete;

 private:
  Diagnostics& diag_;
  bool saved_;
};

}  // namespace

void lint_file_start(Diagnostics& diag, std::string_view file_bytes) {
  if (!file_bytes.starts_with("\xEF\xBB\xBF")) return;
  ScopedLocation at_first_line(diag, diag.current_file, 1);
  diag.report_warning(
      "file starts with a UTF-8 byte-order mark, which becomes part of its first line; remove "
      "it");
}

void lint_file_characters(Diagnostics& diag, std::string_view file_bytes) {
  // --to-latin1 drops the mark, and counts columns behind it.
  if (file_bytes.starts_with("\xEF\xBB\xBF")) file_bytes.remove_prefix(3);
  bool ascii = std::all_of(file_bytes.begin(), file_bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return;
  GameTextFromUtf8 text = game_text_from_utf8(file_bytes);
  if (!text.utf8) return;
  QuotingUtf8 quoting(diag);
  for (const ForeignCharacter& c : text.foreign) {
    ScopedLocation at(diag, diag.current_file, c.line);
    std::string character = describe_character(c.code_point);
    if (c.stand_in.empty()) {
      diag.report_warning(
          "column %d: %s is not in the game's character set and has no stand-in, so lexicomp "
          "--to-latin1 cannot convert the file",
          static_cast<int>(c.column), character.c_str());
    } else {
      diag.report_warning(
          "column %d: %s is not in the game's character set; lexicomp --to-latin1 writes %.*s for "
          "it",
          static_cast<int>(c.column), character.c_str(), static_cast<int>(c.stand_in_shown.size()),
          c.stand_in_shown.data());
    }
  }
}

void lint_text(Diagnostics& diag, LintFileState& state, const char* name, const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  TextScan scan{p};
  while (*p != '\0') {
    for (; *p != '\0' && *p != '{'; ++p) scan_byte(scan, p, true);
    if (*p == '\0') break;
    // A command runs to the next '}' (or the text's end); only a choice's words are text.
    const unsigned char* words = choice_words(p);
    scan_byte(scan, p++, false);
    if (words != nullptr) {
      // The head's bytes up to the words were all read by choice_words, so none is the end.
      for (; p < words; ++p) scan_byte(scan, p, false);
    }
    for (; *p != '\0' && *p != '}'; ++p) scan_byte(scan, p, words != nullptr);
    if (*p == '}') scan_byte(scan, p++, false);
  }

  // The bytes before the first from 0x80 are ASCII, and p is at the text's end.
  bool multi_byte = scan.first_multi != NOWHERE;
  bool utf8 = !multi_byte || is_valid_utf8(std::string_view(text + scan.first_multi,
                                                            reinterpret_cast<const char*>(p)));
  if (utf8 && multi_byte && state.utf8_texts++ == 0) {
    state.first_utf8_line = diag.current_line;
  }
  // In a UTF-8 text every byte from 0x80 belongs to a sequence; the game still misreads it,
  // but the file-wide warning says so once.
  size_t offset = utf8 ? scan.first_low : std::min(scan.first_low, scan.first_high);
  if (offset == NOWHERE) return;
  unsigned char c = static_cast<unsigned char>(text[offset]);
  diag.report_warning(
      "%s: byte 0x%02X at offset %zu is a control code in the game, not a character (%s)", name, c,
      offset, control_cause(c));
}

void lint_file_end(Diagnostics& diag, const LintFileState& state) {
  if (state.utf8_texts == 0) return;
  ScopedLocation at_first(diag, diag.current_file, state.first_utf8_line);
  QuotingUtf8 quoting(diag);
  diag.report_warning(
      "file is UTF-8: %d %s multi-byte sequences, which the game shows as two or more Latin-1 "
      "characters each; convert it with lexicomp --to-latin1 %s",
      static_cast<int>(state.utf8_texts), state.utf8_texts == 1 ? "text holds" : "texts hold",
      diag.current_file.c_str());
}

void lint_master_name(Diagnostics& diag, const char* name) {
  if (!is_c_identifier(name)) {
    diag.report_warning("'%s' is not a C identifier, so table/strings.h cannot compile", name);
  } else if (std::binary_search(std::begin(KEYWORDS), std::end(KEYWORDS), std::string_view(name))) {
    diag.report_warning("'%s' is a C or C++ keyword, so table/strings.h cannot compile", name);
  } else if (std::strcmp(name, "LANGUAGE_PACK_IDENT") == 0 ||
             std::strcmp(name, "LANGUAGE_PACK_VERSION") == 0) {
    diag.report_warning(
        "'%s' is a name of table/strings.h itself, so table/strings.h cannot compile", name);
  }
}

void lint_cut_value(Diagnostics& diag, const char* what, const char* value, size_t field_size) {
  size_t fits = field_size - 1;
  if (std::strlen(value) <= fits) return;
  diag.report_warning("%s value '%s' is longer than %zu bytes and is cut to '%.*s'", what, value,
                      fits, static_cast<int>(fits), value);
}

std::string_view indented_definition_name(const char* line, std::string_view& with_case) {
  with_case = {};
  const char* start = line;
  while (*start == ' ' || *start == '\t') ++start;
  const char* colon = std::strchr(start, ':');
  if (colon == nullptr) return {};
  const char* end = colon;
  while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
  with_case = std::string_view(start, end - start);
  std::string_view name = with_case.substr(0, with_case.find('.'));
  if (name.empty()) with_case = {};
  return name;
}

bool looks_like_string_name(std::string_view name) {
  if (name.empty() || is_decimal_digit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!(c >= 'A' && c <= 'Z') && c != '_' && !is_decimal_digit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return name.find('_') != std::string_view::npos;
}

void lint_ignored_definition(Diagnostics& diag, std::string_view name) {
  diag.report_warning("line starts with a blank, so it is a comment: '%.*s' is not defined here",
                      static_cast<int>(name.size()), name.data());
}

void lint_near_name(Diagnostics& diag, const char* name, const char* nearest) {
  diag.report_warning("unknown string name '%s': did you mean %s?", name, nearest);
}

}  // namespace lexicomp
