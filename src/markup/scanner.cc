#include "markup/scanner.h"

#include <cstdlib>
#include <cstring>

namespace lexicomp {
namespace {

// Not isdigit: text bytes above 0x7F are negative chars, which isdigit must not see.
bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Byte classes for the name loops, which run over every command of every text several times.
// A tab is deliberately not a terminator: it becomes part of the name.
constexpr uint8_t ENDS_NAME = 1;
constexpr uint8_t ENDS_CASE_NAME = 2;

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : {' ', '=', '.', '}', '\0'}) of[c] |= ENDS_NAME;
    for (unsigned char c : {' ', '}', '\0'}) of[c] |= ENDS_CASE_NAME;
  }
};
constexpr ByteClasses byte_classes;

bool ends_name(char c) { return byte_classes.of[static_cast<unsigned char>(c)] & ENDS_NAME; }
bool ends_case_name(char c) {
  return byte_classes.of[static_cast<unsigned char>(c)] & ENDS_CASE_NAME;
}

// The number is an unsigned 32-bit literal; values beyond that saturate as a 32-bit strtoul
// would, and the caller receives the bits as a signed number.
int32_t read_argument_number(const char*& p) {
  char* end = nullptr;
  unsigned long number = std::strtoul(p, &end, 0);
  p = end;
  if (number > UINT32_MAX) number = UINT32_MAX;
  return static_cast<int32_t>(static_cast<uint32_t>(number));
}

}  // namespace

const CommandDef* scan_command(Diagnostics& diag, const LanguageProperties& lang,
                               const char*& cursor, char* param, int32_t& argument,
                               int32_t& case_index) {
  argument = -1;
  case_index = -1;
  const char* p = std::strchr(cursor, '{');
  if (p == nullptr) return nullptr;
  ++p;

  if (is_decimal_digit(*p)) {
    argument = read_argument_number(p);
    if (*p != ':') diag.report_fatal("missing arg #");
    ++p;
  }

  const char* name = p;
  while (!ends_name(*p)) ++p;
  const CommandDef* row = lookup_command(name, static_cast<size_t>(p - name));
  if (row == nullptr) {
    diag.report_error("Undefined command '%.*s'", static_cast<int>(p - name), name);
    return nullptr;
  }

  if (*p == '.') {
    if ((row->flags & CASE_ALLOWED) == 0) {
      diag.report_fatal("Command '%s' can't have a case", row->name);
    }
    const char* case_name = ++p;
    while (!ends_case_name(*p)) ++p;
    case_index = find_case_name(lang, diag, case_name, static_cast<size_t>(p - case_name));
  }

  if (*p == '\0') {
    diag.report_error("Missing } from command '%s'", name);
    return nullptr;
  }

  size_t length = 0;
  if (*p != '}') {
    // One blank separates the parameter from the name; an '=' is the parameter's first
    // character, which the gender command relies on.
    if (*p == ' ') ++p;
    const char* start = p;
    for (; *p != '}'; ++p) {
      if (*p == '\0') {
        diag.report_error("Missing } from command '%s'", start);
        return nullptr;
      }
      if (length == MAX_PARAM_LENGTH) diag.report_fatal("param command too long");
      param[length++] = *p;
    }
  }
  param[length] = '\0';
  cursor = p + 1;
  return row;
}

}  // namespace lexicomp
