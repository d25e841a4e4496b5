#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace lexicomp {

// The bytes of a language file (or of any text kept whole) and a zero behind them, in memory
// that is not cleared first, as the file is read straight into it. Names and texts point
// into it and are cut up in place, so the bytes never move while the buffer lives.
class TextBuffer {
 public:
  TextBuffer() = default;
  // `size` bytes left to be filled, and the zero behind them.
  explicit TextBuffer(size_t size);
  // A copy of `text`.
  explicit TextBuffer(std::string_view text);

  char* data() { return bytes_.get(); }
  const char* c_str() const { return bytes_.get(); }
  size_t size() const { return size_; }
  // Keep only the first `size` bytes (at most size()); a zero follows them.
  void shrink(size_t size);

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
};

}  // namespace lexicomp
