/*
 * Holds the hand-written message bodies to the bytes that the JSON library gives for the same
 * message. Each test builds the message as a JSON value, passes it through body_of and compares
 * the result with error_body or publish_body. A member added to a message, or a change in how a
 * range is computed, therefore has to be made on both sides.
 */
#include "lsp/reply_bodies.h"

#include <gtest/gtest.h>

#include "lsp/positions.h"

namespace lexicomp {
namespace {

using nlohmann::json;

TEST(ErrorBody, IsTheBytesOfTheReplyBuiltAsJson) {
  // Null is written by error_body itself, while the other ids go through body_of. The last one is
  // not valid UTF-8, so its bad byte has to come out as the replacement character.
  const json ids[] = {nullptr,        0,         -7, int64_t{1} << 53, "h", "quote \" and \\",
                      "\xC3\xA9\x01", "\xFF bad"};
  // The empty text and the plain sentence are copied as they stand; the others hold a byte that
  // sends them through dump(), such as \x7F, which lies just past '~'. The explicit length keeps
  // the zero byte from ending the string early.
  const std::string messages[] = {"",
                                  "the message is not valid JSON",
                                  "a/b ~ {x} \x7F",
                                  "unknown method 'a\"b\\c'",
                                  std::string("nul \0 and \x1F tab\t", 17),
                                  "\xC3\x28 cut \xE2\x82",
                                  "caf\xC3\xA9 \xF0\x9F\x98\x80"};
  for (const json& id : ids) {
    for (const std::string& message : messages) {
      SCOPED_TRACE(body_of(id) + " " + body_of(json(message)));
      // The order here does not matter: a json object keeps its members sorted by name, the order
      // error_body writes by hand.
      json built = {
          {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", message}}}};
      EXPECT_EQ(error_body(id, -32601, message), body_of(built));
    }
  }
  // A literal pins the bytes themselves, which the comparisons above leave to body_of.
  EXPECT_EQ(error_body(nullptr, -32700, "x"),
            R"({"error":{"code":-32700,"message":"x"},"id":null,"jsonrpc":"2.0"})");
}

// The notification as a JSON value, built as the server once built it.
json published_as_json(const Document& document, const std::vector<FileDiagnostic>& found) {
  // Made an array from the start, since a default json value is null and an empty list would then
  // come out as null instead of [].
  json list = json::array();
  for (const FileDiagnostic& d : found) {
    int64_t line = d.line > 0 ? d.line - 1 : 0;
    std::string_view text = document_line(document, static_cast<size_t>(line));
    int64_t start = 0;
    int64_t end = column_of_byte(text, text.size());
    // Columns count characters from 1, and 0 marks the whole line. Column 3 spans characters 2 to
    // 3.
    if (d.column > 0) {
      start = column_of_character(text, d.column - 1);
      end = column_of_character(text, d.column);
    }
    list.push_back({{"range",
                     {{"start", {{"line", line}, {"character", start}}},
                      {"end", {{"line", line}, {"character", end}}}}},
                    {"severity", d.level == DiagnosticLevel::WARNING ? 2 : 1},
                    {"source", "lexicomp"},
                    {"message", d.message}});
  }
  return {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/publishDiagnostics"},
      {"params", {{"uri", document.uri}, {"version", document.version}, {"diagnostics", list}}}};
}

TEST(PublishBody, IsTheBytesOfTheNotificationBuiltAsJson) {
  Document document;
  document.uri = "file:///w/lang/de \"x\".txt";
  document.version = 42;
  set_text(document, "STR_A :a\nSTR_\xC3\xA9 :\xF0\x9F\x98\x80 b\n\nlast");
  const std::vector<FileDiagnostic> found = {
      {0, DiagnosticLevel::FATAL, "the master file lang/english.txt cannot be read", 0},
      {1, DiagnosticLevel::WARNING, "plain", 0},
      {2, DiagnosticLevel::ERROR, "caf\xC3\xA9 \"quoted\" \\ tab\t", 3},
      {2, DiagnosticLevel::ERROR, "cut \xE2\x82", 9},
      {4, DiagnosticLevel::WARNING, "past the text's lines", 2},
      {9, DiagnosticLevel::ERROR, "", 0},
  };
  // None, one and several cover the empty list and the commas between diagnostics.
  for (size_t count : {size_t{0}, size_t{1}, found.size()}) {
    const std::vector<FileDiagnostic> some(found.begin(), found.begin() + count);
    SCOPED_TRACE(count);
    EXPECT_EQ(publish_body(document, some), body_of(published_as_json(document, some)));
  }
}

}  // namespace
}  // namespace lexicomp
