#include "lsp/reply_bodies.h"

#include <algorithm>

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

}  // namespace lexicomp
