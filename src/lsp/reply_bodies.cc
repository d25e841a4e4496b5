#include "lsp/reply_bodies.h"

#include <algorithm>

#include "lsp/positions.h"

namespace lexicomp {

using nlohmann::json;

std::string body_of(const json& message) {
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// `text` as a JSON string: printable ASCII as it is, anything else as dump() escapes it.
void append_string(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= ' ' && c <= '~' && c != '"' && c != '\\';
  });
  if (!plain) {
    out += body_of(json(text));
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

std::string error_body(const json& id, int code, std::string_view message) {
  // The members in the order dump() puts them, which is the order of their names.
  std::string out;
  out.reserve(64 + message.size());
  out += "{\"error\":{\"code\":";
  out += std::to_string(code);
  out += ",\"message\":";
  append_string(out, message);
  out += "},\"id\":";
  out += id.is_null() ? "null" : body_of(id);
  out += ",\"jsonrpc\":\"2.0\"}";
  return out;
}

namespace {

// The protocol's DiagnosticSeverity.
constexpr int SEVERITY_ERROR = 1;
constexpr int SEVERITY_WARNING = 2;

void append_position(std::string& out, int64_t line, int64_t character) {
  out += "{\"character\":";
  out += std::to_string(character);
  out += ",\"line\":";
  out += std::to_string(line);
  out += '}';
}

void append_diagnostic_json(std::string& out, const Document& document, const FileDiagnostic& d) {
  // Line 0 is about the whole file: it is shown on the first line.
  const int64_t line = d.line > 0 ? d.line - 1 : 0;
  const std::string_view text = document_line(document, static_cast<size_t>(line));
  int64_t start = 0;
  int64_t end = column_of_byte(text, text.size());
  if (d.column > 0) {
    start = column_of_character(text, d.column - 1);
    end = column_of_character(text, d.column);
  }
  out += "{\"message\":";
  append_string(out, d.message);
  out += ",\"range\":{\"end\":";
  append_position(out, line, end);
  out += ",\"start\":";
  append_position(out, line, start);
  out += "},\"severity\":";
  out += std::to_string(d.level == DiagnosticLevel::WARNING ? SEVERITY_WARNING : SEVERITY_ERROR);
  out += ",\"source\":\"lexicomp\"}";
}

}  // namespace

std::string publish_body(const Document& document, const std::vector<FileDiagnostic>& found) {
  std::string out =
      "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{"
      "\"diagnostics\":[";
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0) out += ',';
    append_diagnostic_json(out, document, found[i]);
  }
  out += "],\"uri\":";
  append_string(out, document.uri);
  out += ",\"version\":";
  out += std::to_string(document.version);
  out += "}}";
  return out;
}

}  // namespace lexicomp
