#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexicomp {

// Output bytes in memory. Every multi-byte number names its width and byte order: a host
// integer or struct is never written as it lies in memory.
struct ByteSink {
  std::string bytes;

  void put_u8(uint32_t value) { bytes += static_cast<char>(value & 0xFF); }
  void put_u16_le(uint32_t value) {
    put_u8(value);
    put_u8(value >> 8);
  }
  void put_u32_le(uint32_t value) {
    put_u16_le(value);
    put_u16_le(value >> 16);
  }
  void put_bytes(const void* data, size_t size) {
    bytes.append(static_cast<const char*>(data), size);
  }
};

}  // namespace lexicomp
