// Arbitrary bytes as what an editor sends the language server: the framing, the JSON and the
// dispatch of every message, then the checks of whatever documents it opened.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lsp/framing.h"
#include "lsp/language_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // No master file there: the server reads none from disk, and the master opened in the
  // input is the one checked against.
  lexicomp::LanguageServer server("/nonexistent");
  lexicomp::MessageReader reader;
  std::vector<std::string> out;
  // The input's length says how the stream is cut, so that pieces of every size are tried; its
  // first byte would not do, being the 'C' of a header in nearly every input.
  const size_t piece = 1 + size % 64;
  for (size_t at = 0; at < bytes.size() && !server.exited(); at += piece) {
    reader.feed(bytes.substr(at, piece));
    lexicomp::Frame frame;
    bool handled = false;
    while (!server.exited() && reader.next(frame)) {
      server.handle(frame, out);
      handled = true;
    }
    // As the server publishes once the input pauses: after a piece that changed nothing, a
    // publish would find nothing to do.
    if (handled) server.publish_pending(out);
    out.clear();
  }
  return 0;
}
