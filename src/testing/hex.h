#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The records of a language pack behind its 156-byte header, one hex line each with its size
// prefix, then "end" for the closing zero byte. Bytes that do not fit the group sizes show up
// as "rest: ...", a pack shorter than its header as "short: ...".
inline std::vector<std::string> pack_records(const std::string& pack) {
  constexpr size_t header_size = 156;
  if (pack.size() < header_size) return {"short: " + hex(pack)};
  size_t total = 0;
  for (int g = 0; g < 32; ++g) total += uint8_t(pack[88 + 2 * g]) | uint8_t(pack[89 + 2 * g]) << 8;
  std::vector<std::string> out;
  size_t at = header_size;
  for (size_t i = 0; i < total && at < pack.size(); ++i) {
    size_t first = uint8_t(pack[at]);
    size_t prefix = first < 0xC0 ? 1 : 2;
    size_t size = first < 0xC0 ? first : (first - 0xC0) << 8 | uint8_t(pack[at + 1]);
    out.push_back(hex(pack.substr(at, prefix + size)));
    at += prefix + size;
  }
  if (at + 1 == pack.size() && pack[at] == '\0') {
    out.push_back("end");
  } else if (at < pack.size()) {
    out.push_back("rest: " + hex(pack.substr(at)));
  }
  return out;
}

}  // namespace lexicomp
