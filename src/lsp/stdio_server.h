#pragma once

namespace lexicomp {

// The language server on standard input and output, for the language files under the working
// directory (or the workspace the client names), until the client's exit or the end of the
// input. Returns the exit status.
int serve_language_server();

}  // namespace lexicomp
