#pragma once

#include <cstdint>
#include <string>

namespace lexicomp {

// "1 string", "2 strings": the count and its noun in the number the count takes.
inline std::string count_of(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace lexicomp
