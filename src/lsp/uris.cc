/*
 * Converts between file URIs and local paths byte by byte, and shortens paths against a root
 * directory. Escaping and decoding undo each other for absolute paths, and no state is kept
 * between calls.
 */
#include "lsp/uris.h"

#include "base/hex_digit.h"

namespace lexicomp {

std::string path_of_uri(std::string_view uri) {
  constexpr std::string_view SCHEME = "file://";
  if (!uri.starts_with(SCHEME)) return {};
  uri.remove_prefix(SCHEME.size());
  // file://host/path: only the local host is this machine.
  size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return {};
  uri.remove_prefix(slash);
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    // Both digits must lie inside the URI, so a cut escape such as a final %2 stays as written;
    // %20 gives 2 * 16 + 0 = 32, a space.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_digit_value(uri[i + 1]) >= 0 &&
        hex_digit_value(uri[i + 2]) >= 0) {
      path += static_cast<char>(hex_digit_value(uri[i + 1]) * 16 + hex_digit_value(uri[i + 2]));
      i += 2;
    } else if (uri[i] == '?' || uri[i] == '#') {
      break;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string uri_of_path(std::string_view path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char ch : path) {
    // Where char is signed, a byte such as 0xC3 is negative, and shifting it would index outside
    // digits.
    unsigned char c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += ch;
    } else {
      uri += '%';
      uri += digits[c >> 4];
      uri += digits[c & 0xF];
    }
  }
  return uri;
}

std::string relative_to(std::string_view root, std::string_view path) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (root == "/" && path.starts_with("/")) return std::string(path.substr(1));
  // The slash test keeps /wsx/a out of root /ws; the root itself comes back whole.
  if (path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/') {
    return std::string(path.substr(root.size() + 1));
  }
  return std::string(path);
}

}  // namespace lexicomp
