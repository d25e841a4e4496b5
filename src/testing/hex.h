#pragma once

#include <string>

namespace lexicomp {

// "07 43 6f": bytes as lower-case hex pairs, so a failing comparison shows a readable diff.
inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string hex(const void* data, size_t size) {
  return hex(std::string(static_cast<const char*>(data), size));
}

}  // namespace lexicomp
