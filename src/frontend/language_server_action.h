#pragma once

namespace lexicomp {

// --lsp: the language server, or, in a build without it, one line that says what it needs.
int language_server_action();

}  // namespace lexicomp
