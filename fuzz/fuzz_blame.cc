// Arbitrary bytes as the output of `git blame --porcelain`: read whole or refused with a
// message, and what reads is one line per final line, each committed one with its hash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/git_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view porcelain(reinterpret_cast<const char*>(data), size);
  std::vector<lexicomp::BlameLine> lines;
  std::string error;
  bool read = lexicomp::parse_blame_porcelain(porcelain, lines, error);
  if (read != error.empty()) __builtin_trap();
  if (!read && !lines.empty()) __builtin_trap();
  // Each line of the output takes at least a header and a text line.
  size_t newlines = 0;
  for (char c : porcelain) newlines += c == '\n';
  if (lines.size() * 2 > newlines) __builtin_trap();
  for (const lexicomp::BlameLine& line : lines) {
    if (line.committed != !line.commit.empty()) __builtin_trap();
    if (line.committed && line.commit.size() != 40 && line.commit.size() != 64) __builtin_trap();
  }
  return 0;
}
