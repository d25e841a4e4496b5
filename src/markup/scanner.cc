#include "markup/scanner.h"

#include <cstdlib>
#include <cstring>

namespace lexicomp {
namespace {

// Not isdigit: text bytes above 0x7F are negative chars, which isdigit must not see.
bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Byte classes for the name loops, which run over every command of every text.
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

// The command whose '{' is at `open`, reporting nothing: true with `out.row` set, or false
// with `out.failure` saying why it is refused. Both scan_command and parse_text go through
// here, so a text parsed once reads exactly as a walk of it with scan_command.
inline bool scan_at(const LanguageProperties& lang, const char* open, ScannedCommand& out) {
  out.open = open;
  const char* p = open + 1;
  auto refuse = [&out](ScanFailure failure, const char* shown, size_t shown_length) {
    out.failure = failure;
    out.shown = shown;
    out.shown_length = shown_length;
    return false;
  };
  if (is_decimal_digit(*p)) {
    out.argument = read_argument_number(p);
    if (*p != ':') return refuse(ScanFailure::MISSING_COLON, nullptr, 0);
    ++p;
  }

  const char* name = p;
  while (!ends_name(*p)) ++p;
  const CommandDef* row = lookup_command(name, static_cast<size_t>(p - name));
  if (row == nullptr) {
    return refuse(ScanFailure::UNDEFINED_COMMAND, name, static_cast<size_t>(p - name));
  }

  if (*p == '.') {
    if ((row->flags & CASE_ALLOWED) == 0) {
      return refuse(ScanFailure::CASE_NOT_ALLOWED, row->name, std::strlen(row->name));
    }
    const char* case_name = ++p;
    while (!ends_case_name(*p)) ++p;
    size_t length = static_cast<size_t>(p - case_name);
    int32_t number = case_number(lang, case_name, length);
    if (number == 0) return refuse(ScanFailure::INVALID_CASE_NAME, case_name, length);
    out.case_index = number;
  }

  if (*p == '\0') return refuse(ScanFailure::MISSING_BRACE, name, std::strlen(name));

  const char* param = p;
  if (*p != '}') {
    // One blank separates the parameter from the name; an '=' is the parameter's first
    // character, which the gender command relies on.
    if (*p == ' ') ++p;
    param = p;
    while (*p != '}' && *p != '\0') ++p;
    // A parameter too long is refused at its 250th character, before its end is looked at.
    if (static_cast<size_t>(p - param) > MAX_PARAM_LENGTH) {
      return refuse(ScanFailure::PARAM_TOO_LONG, nullptr, 0);
    }
    if (*p == '\0') {
      return refuse(ScanFailure::MISSING_BRACE, param, static_cast<size_t>(p - param));
    }
  }
  out.row = row;
  out.param = param;
  out.param_length = static_cast<size_t>(p - param);
  out.end = p + 1;
  return true;
}

}  // namespace

bool scan_next_command(const LanguageProperties& lang, const char* cursor, ScannedCommand& out) {
  out = ScannedCommand();
  const char* open = std::strchr(cursor, '{');
  return open != nullptr && scan_at(lang, open, out);
}

ParsedText parse_text(const LanguageProperties& lang, const char* text,
                      std::vector<ParsedCommand>& storage) {
  storage.clear();
  ParsedText parsed;
  parsed.text = text;
  for (const char* open = *text == '{' ? text : std::strchr(text, '{'); open != nullptr;) {
    ScannedCommand scanned;
    if (!scan_at(lang, open, scanned)) {
      parsed.failure = static_cast<uint32_t>(open - text);
      break;
    }
    ParsedCommand command;
    command.start = static_cast<uint32_t>(open - text);
    command.end = static_cast<uint32_t>(scanned.end - text);
    command.argument = scanned.argument;
    command.row = static_cast<uint8_t>(command_position(*scanned.row));
    command.case_index = static_cast<int8_t>(scanned.case_index);
    command.param_length = static_cast<uint8_t>(scanned.param_length);
    storage.push_back(command);
    // A third of all commands stand right behind another.
    open = *scanned.end == '{' ? scanned.end : std::strchr(scanned.end, '{');
  }
  parsed.commands = storage.data();
  parsed.count = static_cast<uint32_t>(storage.size());
  return parsed;
}

void report_scan_failure(Diagnostics& diag, const ScannedCommand& scanned) {
  const int length = static_cast<int>(scanned.shown_length);
  switch (scanned.failure) {
    case ScanFailure::NONE:
      return;
    case ScanFailure::MISSING_COLON:
      diag.report_fatal("missing arg #");
    case ScanFailure::UNDEFINED_COMMAND:
      diag.report_error("Undefined command '%.*s'", length, scanned.shown);
      return;
    case ScanFailure::CASE_NOT_ALLOWED:
      diag.report_fatal("Command '%s' can't have a case", scanned.shown);
    case ScanFailure::INVALID_CASE_NAME:
      report_invalid_case_name(diag, scanned.shown, scanned.shown_length);
    case ScanFailure::MISSING_BRACE:
      diag.report_error("Missing } from command '%s'", scanned.shown);
      return;
    case ScanFailure::PARAM_TOO_LONG:
      diag.report_fatal("param command too long");
  }
}

const CommandDef* scan_command(Diagnostics& diag, const LanguageProperties& lang,
                               const char*& cursor, char* param, int32_t& argument,
                               int32_t& case_index) {
  ScannedCommand scanned;
  bool found = scan_next_command(lang, cursor, scanned);
  argument = scanned.argument;
  case_index = scanned.case_index;
  if (!found) {
    report_scan_failure(diag, scanned);
    return nullptr;
  }
  std::memcpy(param, scanned.param, scanned.param_length);
  param[scanned.param_length] = '\0';
  cursor = scanned.end;
  return scanned.row;
}

}  // namespace lexicomp
