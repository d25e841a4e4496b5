#include "lsp/stdio_server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "lsp/framing.h"
#include "lsp/language_server.h"

namespace lexicomp {
namespace {

// How long the server waits for input before it looks whether the master changed on disk.
constexpr int IDLE_MS = 500;

bool write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool send(std::vector<std::string>& out) {
  std::string bytes;
  for (const std::string& body : out) bytes += framed(body);
  out.clear();
  return write_all(bytes);
}

bool input_waiting(int timeout_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&input, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;
}

}  // namespace

int serve_language_server() {
  // A client that goes away ends the server at its next write, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  std::error_code error;
  std::string root = std::filesystem::current_path(error).string();
  LanguageServer server(root);
  MessageReader reader;
  std::vector<std::string> out;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    // Every message that has come is taken before the documents are checked: a burst of
    // changes while the translator types is checked once.
    if (!input_waiting(0)) {
      server.publish_pending(out);
      if (!send(out)) return 1;
      if (!input_waiting(IDLE_MS)) continue;
    }
    ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return server.exit_status();  // the input ended without the exit notification
    reader.feed({buffer.data(), static_cast<size_t>(n)});
    Frame frame;
    while (reader.next(frame)) {
      server.handle(frame, out);
      if (server.exited()) {
        send(out);
        return server.exit_status();
      }
    }
    if (!send(out)) return 1;
  }
}

}  // namespace lexicomp
