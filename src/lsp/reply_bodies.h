#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/documents.h"
#include "lsp/file_check.h"

namespace lexicomp {

// A message's body as it goes out: UTF-8, where a byte that is not (a file name's) becomes
// U+FFFD.
std::string body_of(const nlohmann::json& message);

// The body of an error reply, byte for byte what body_of gives for
// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}. A damaged stream gets
// one per frame, so it is written straight rather than built as a JSON value first.
std::string error_body(const nlohmann::json& id, int code, std::string_view message);

// The body of the notification that publishes `found` for `document`, byte for byte what
// body_of gives for the JSON value of textDocument/publishDiagnostics. A file with thousands of
// messages is published after every change the translator makes, so it too is written
// straight: as a JSON value, each message cost a dozen allocations.
std::string publish_body(const Document& document, const std::vector<FileDiagnostic>& found);

}  // namespace lexicomp
