/*
 * Hands over to the language server where the build has it; elsewhere names the missing package on
 * stderr and returns 1.
 */
#include "frontend/language_server_action.h"

#include <cstdio>

#if LEXICOMP_LANGUAGE_SERVER
#include "lsp/stdio_server.h"
#endif

namespace lexicomp {

int language_server_action() {
#if LEXICOMP_LANGUAGE_SERVER
  return serve_language_server();
#else
  std::fputs(
      "--lsp is not in this build: install nlohmann-json (Debian: nlohmann-json3-dev) and build "
      "lexicomp again\n",
      stderr);
  return 1;
#endif
}

}  // namespace lexicomp
